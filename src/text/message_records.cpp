/*
 * Carries out one control record per call of apply_record, which logs it and then switches on its
 * first byte to move or restyle the console pen, set a thread deadline, play a voice or clear the
 * window. Script events are only appended to the window's list by queue_event; deliver_events
 * raises them later in the order they were queued. In debug mode the script position also goes to
 * the window title and the page text.
 */
#include "text/message_records.h"

#include "base/text_format.h"
#include "text/control_record.h"
#include "text/text_render.h"
#include "vm/event_handlers.h"
#include "vm/event_names.h"

namespace tovrel {
namespace {

bool debugging(const Vm& vm) {
    return vm.debug.settings.debug_mode;
}

void show_script_line(MessageWindow& w, const Vm& vm, const ScriptThread& thread) {
    if (debugging(vm) && w.hooks.show_title) {
        w.hooks.show_title(script_line(thread));
    }
}

// 0 and -1 mean "not waiting" and "until the thread winds down" to the waits.
uint32_t as_deadline(int64_t t) {
    // The sum wraps to 32 bits, then the two reserved values move to -2: a sum of 0 becomes
    // 0xFFFFFFFE, and so does 4294967295, which wraps to -1.
    auto d = static_cast<int32_t>(static_cast<uint32_t>(t));
    return static_cast<uint32_t>(d == 0 || d == -1 ? -2 : d);
}

void apply_font(Text& t, FontContext& ctx, std::string_view record) {
    std::string_view face = record_tail(record, 4);
    if (!face.empty()) {
        set_face(ctx, face);
    }
    ctx.size = record_field(record, 1);
    // A field of -1 asks for a value derived from the size, so the size must be set first: size 24
    // gives width 12 and pitch 30, with fill 0.
    int32_t width = record_field(record, 2), pitch = record_field(record, 3);
    int32_t fill = record_field(record, 4);
    ctx.width = width == -1 ? ctx.size / 2 : width;
    ctx.pitch = pitch == -1 ? ctx.size * 5 / 4 : pitch;
    ctx.fill = fill == -1 ? 0 : fill;
    // Comes last because the match compares the face, size and width set above.
    ctx.cache_usable = cache_matches(t, ctx);
}

// Resets pen, speed and indent but keeps font and colours. The message log keeps its entries too;
// a page is found later by walking it.
void clear_window(MessageWindow& w, const Vm& vm, const ScriptThread& thread) {
    FontContext& c = w.console;
    clear_line_voices(w.voices);
    c.nowait = 0;
    c.speed = -1;
    c.indent = 0;
    c.x = c.left;
    c.y = c.top;
    queue_event(w, "window_clear", {});
    w.first_line = true;
    w.first_line_text.clear();
    if (debugging(vm)) {
        w.debug_page_text = script_line(thread) + "\n";
    }
}

} // namespace

void queue_event(MessageWindow& w, std::string_view stem, std::vector<Value> args) {
    // The stem must name a known event, as the result of the lookup is dereferenced at once.
    w.events.push_back({find_event(stem)->hash, std::move(args)});
}

void deliver_events(MessageWindow& w, Vm& vm) {
    // A handler never raises into this list: it runs later, on its thread's turn.
    std::vector<PendingEvent> events = std::move(w.events);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before new events
    // are queued.
    w.events.clear();
    for (PendingEvent& e : events) {
        raise_event(vm, e.hash, e.args);
        for (Value& v : e.args) {
            release(v);
        }
    }
}

void newline_position(MessageWindow& w) {
    FontContext& c = w.console;
    c.x = c.left + c.indent;
    c.y += c.pitch;
    w.first_line = false;
}

void newline(MessageWindow& w, Vm& vm) {
    newline_position(w);
    queue_event(w, "newline", {});
    if (debugging(vm)) {
        w.debug_page_text += "\r\n";
    }
}

std::string script_line(const ScriptThread& thread) {
    if (thread.frames.empty() || !thread.frames.back().pos.object) {
        return {};
    }
    const Frame& f = thread.frames.back();
    std::string_view name = f.pos.object->name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".TVO") {
        name.remove_suffix(4);
    }
    return sjis_format("%.*s.tvs(%d)", int(name.size()), name.data(), int(f.line));
}

void apply_record(Text& t, Vm& vm, ScriptThread& thread, std::string_view record, bool script) {
    MessageWindow& w = t.window;
    bool skip_top = w.skip_top_newline;
    // Any call uses the flag up, even one that returns early, so it can affect only the very next
    // record.
    w.skip_top_newline = false;
    if (record.empty() || (w.replaying != 0 && script)) {
        return;
    }
    // Logged before it takes effect, and even when a newline is then skipped. A replay's own
    // records are not logged again.
    if (w.replaying == 0 && w.log_suspension == 0) {
        append_record_entry(w.log, record);
    }
    FontContext& c = w.console;
    switch (record[0]) {
    case 'c':
        c.colour = record_field(record, 1);
        c.effect = record_field(record, 2);
        break;
    case 'f':
        apply_font(t, c, record);
        break;
    case 'g': {
        std::vector<Value> args;
        for (int32_t k = 1; k <= 6; ++k) {
            // -99 marks an absent argument and is dropped, so later ones move up: 5, -99, 7 passes
            // two values.
            if (int32_t v = record_field(record, k); v != -99) {
                args.push_back(int_value(v));
            }
        }
        queue_event(w, "graphic", std::move(args));
        break;
    }
    case 'l':
        c.x = record_field(record, 1);
        c.y = record_field(record, 2);
        break;
    case 'o':
        // There is one saved position, not a stack: a second o before r overwrites the first.
        w.saved_x = c.x;
        w.saved_y = c.y;
        c.x += record_field(record, 1);
        c.y += record_field(record, 2);
        break;
    case 'r':
        c.x = w.saved_x;
        c.y = w.saved_y;
        break;
    case 's':
        c.speed = record_field(record, 1);
        break;
    case 't':
        if (c.nowait == 0 && !thread.frames.empty()) {
            thread.frames.back().extras().wait_deadline =
                as_deadline(int64_t{vm.sched.clock.now} + record_field(record, 1));
        }
        break;
    case 'n':
        // Dropped only if the flag was set on entry and the pen is still at the top left corner; N
        // below has no such test.
        if (!(skip_top && c.x == c.left && c.y == c.top)) {
            newline(w, vm);
        }
        break;
    case 'N':
        newline(w, vm);
        break;
    case 'p':
        c.nowait = 0;
        c.speed = -1;
        show_script_line(w, vm, thread);
        queue_event(w, "page_wait", {});
        break;
    case 'v':
        if (w.hooks.play_voice && record.size() >= 2) {
            // The byte after v is the loop digit and the rest the name: "v1abc" plays "abc" with
            // loop 1.
            w.hooks.play_voice(record.substr(2), record[1] - '0');
        }
        break;
    case 'w':
        clear_window(w, vm, thread);
        break;
    case 'x':
        queue_event(w, "string", {string_value(new_string(record.substr(1)))});
        break;
    case 'z':
        c.nowait = 1;
        break;
    default:
        break;
    }
}

} // namespace tovrel
