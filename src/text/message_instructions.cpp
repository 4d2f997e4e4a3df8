/*
 * Carries text from the script to the message window. Text and printed values gather in the
 * pending slot until message_text_end lays them out, one step per run. Control codes take their
 * values from the thread's stack, become a record string and are applied at once.
 */
#include "text/message_instructions.h"

#include "base/text_format.h"
#include "text/control_record.h"
#include "text/message_layout.h"
#include "text/message_records.h"
#include "vm/interpreter.h"

#include <cstdio>

namespace tovrel {
namespace {

// How many values each record letter takes off the stack.
int32_t value_count(char letter) {
    switch (letter) {
    case 'c':
    case 'l':
    case 'o':
        return 2;
    case 'f':
        return 5;
    case 'g':
        return 6;
    case 's':
    case 't':
    case 'x':
    case 'd':
        return 1;
    case 'n':
    case 'N':
    case 'p':
    case 'r':
    case 'w':
    case 'z':
        return 0;
    default:
        // Tells an unknown letter from one that takes no values.
        return -1;
    }
}

std::string_view string_of(const Value& v) {
    return v.kind == ValueKind::String ? std::string_view(v.s->bytes()) : std::string_view();
}

std::string printed(const Value& v) {
    switch (v.kind) {
    case ValueKind::String:
        return std::string(string_of(v));
    case ValueKind::Float: {
        // The largest float prints as 39 digits, a point and six decimals, so 64 bytes hold every
        // value.
        char out[64];
        std::snprintf(out, sizeof out, "%f", double(v.f));
        return out;
    }
    default:
        return std::to_string(int_operand(v));
    }
}

// v[0] is the value from the top of the stack. For f that is the string, which make_record takes
// last, after the four numbers.
std::string build_record(char letter, const std::vector<const Value*>& v, bool in_quote) {
    auto i = [&](size_t k) { return int_operand(*v[k]); };
    switch (letter) {
    case 'c':
    case 'l':
    case 'o':
        return make_record(letter, {i(0), i(1)});
    case 'f':
        return make_record('f', {i(1), i(2), i(3), i(4)}, string_of(*v[0]));
    case 'g':
        return make_record('g', {i(0), i(1), i(2), i(3), i(4), i(5)});
    case 's':
    case 't':
        return make_record(letter, {i(0)});
    case 'x':
        return make_record('x', {}, string_of(*v[0]));
    // Inside a quotation the newline becomes the record N; lay_out_line keeps in_quote up to date
    // from the marks it meets.
    case 'n':
        return in_quote ? "N" : "n";
    default:
        return std::string(1, letter);
    }
}

} // namespace

TextStep message_text(Text& t, Vm& vm, std::string_view text) {
    MessageWindow& w = t.window;
    append_pending(w.slots, text);
    if (vm.debug.settings.debug_mode) {
        w.debug_page_text += text;
    }
    return TextStep::Done;
}

TextStep message_text_end(Text& t, Vm& vm, ScriptThread& thread) {
    TextStep step = lay_out_line(t, vm, thread);
    deliver_events(t.window, vm);
    return step;
}

TextStep message_control(Text& t, Vm& vm, ScriptThread& thread, std::string_view code) {
    char letter = code.empty() ? '\0' : code[0];
    int32_t count = value_count(letter);
    if (count < 0) {
        report(vm, sjis_format("message : 制御コード[%.*s]は定義されていません", int(code.size()),
                               code.data()));
        return TextStep::Done;
    }
    // Values below the calling frame's stack top belong to the caller and must not be taken. With
    // top 12 and floor 10, c finds its two values, while f, needing five, is reported and nothing
    // is popped.
    size_t depth = thread.frames.size();
    uint32_t floor = depth > 1 ? thread.frames[depth - 2].stack_top : 0;
    uint32_t top = stack_top(thread);
    if (top - floor < uint32_t(count)) {
        report(vm, sjis_text("message : 制御コードの値がスタックにありません"));
        return TextStep::Done;
    }
    // These point into the stack itself, so the record has to be built before the values are
    // popped.
    std::vector<const Value*> values;
    for (int32_t k = 0; k < count; ++k) {
        values.push_back(&thread.stack[top - 1 - uint32_t(k)]);
    }
    std::string record;
    bool print = letter == 'd';
    if (print) {
        record = printed(*values[0]);
    } else {
        record = build_record(letter, values, t.window.in_quote);
    }
    for (int32_t k = 0; k < count; ++k) {
        pop_value(thread);
    }
    // A printed value joins the pending text and is laid out with it: 42 adds "42", the float 1.5
    // adds "1.500000".
    if (print) {
        append_pending(t.window.slots, record);
    } else {
        apply_record(t, vm, thread, record, true);
        deliver_events(t.window, vm);
    }
    return TextStep::Done;
}

} // namespace tovrel
