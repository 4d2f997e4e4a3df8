// Switch and case tests, jump tables, line numbers with read marks, event and
// skip targets, and the text instructions handed to the message window.
#include "base/le.h"
#include "base/sjis.h"
#include "vm/interp_ops.h"

namespace tovrel {
namespace {

// The key under which op_switch leaves the switch value in the thread's globals for op_case to
// read.
constexpr uint32_t kSelectorHash = 0x11F91FD3u;

bool numeric(const Value& v) {
    return static_cast<uint16_t>(v.kind) <= 1;
}

// -1, 0 or 1 for two numbers; integers compare exactly, otherwise as floating values.
int compare_numbers(const Value& a, const Value& b) {
    if (a.kind == ValueKind::Int && b.kind == ValueKind::Int) {
        return (a.i > b.i) - (a.i < b.i);
    }
    float x = float_operand(a);
    float y = float_operand(b);
    return (x > y) - (x < y);
}

// Tests t against the selector in that order: with t 5 and selector 3, CaseGt holds. Strings are
// equal by content as compare_strings sees it, arrays only when both are the same record, and
// mixed kinds are unequal unless both are numbers.
bool case_holds(Opcode op, const Value& t, const Value& selector) {
    if (op == Opcode::CaseEq) {
        if (numeric(t) && numeric(selector)) {
            return compare_numbers(t, selector) == 0;
        }
        if (t.kind == ValueKind::String && selector.kind == ValueKind::String) {
            return compare_strings(t.s, selector.s) == 0;
        }
        return is_array_kind(t.kind) && t.kind == selector.kind && t.a == selector.a;
    }
    if (!numeric(t) || !numeric(selector)) {
        return true; // ordering tests never jump for other kinds
    }
    int c = compare_numbers(t, selector);
    switch (op) {
    case Opcode::CaseGt:
        return c > 0;
    case Opcode::CaseLt:
        return c < 0;
    case Opcode::CaseLe:
        return c <= 0;
    default:
        return c >= 0;
    }
}

// The position rel bytes after base in the running object, or a fault.
bool target_in_code(InterpState& st, uint8_t* rel_operand, CodePos& out) {
    // The distance counts from st.next, the end of the fixed operand. On failure out is left
    // untouched and the callers give up without changing the stack.
    uint32_t target = 0;
    if (!st.jump_target(load_i32le(rel_operand), st.next, target)) {
        return false;
    }
    out = {st.object, target};
    return true;
}

} // namespace

// Moves the top of the stack into the thread's selector, then jumps. The operand is checked first,
// so a bad target leaves the value where it was.
void op_switch(InterpState& st, uint8_t* operand) {
    CodePos target;
    if (!st.need(1) || !target_in_code(st, operand, target)) {
        return;
    }
    Value* selector = st.t.thread_globals.find(kSelectorHash);
    if (!selector) {
        selector = st.t.thread_globals.append(kSelectorHash, StorageClass::ThreadGlobal);
    }
    Value moved = st.stack()[st.top - 1];
    // The stack slot is emptied without a release, since its reference passes to the selector.
    st.stack()[--st.top] = Value();
    // The assignment below replaces the whole entry, so the moved value must carry the key and
    // storage class itself, or find would miss it next time.
    moved.hash = kSelectorHash;
    moved.storage = StorageClass::ThreadGlobal;
    release(*selector);
    *selector = moved;
    st.pc = target.offset;
}

// Falls through when the test holds and jumps when it fails. The tested value is not popped here,
// and a thread that has had no switch yet compares against integer 0.
void op_case(InterpState& st, uint16_t op, uint8_t* operand) {
    CodePos target;
    if (!st.need(1) || !target_in_code(st, operand, target)) {
        return;
    }
    Value* selector = st.t.thread_globals.find(kSelectorHash);
    Value none = int_value(0);
    if (!case_holds(static_cast<Opcode>(op), st.stack()[st.top - 1], selector ? *selector : none)) {
        st.pc = target.offset;
    }
}

// Pops an index and jumps through a table of 4-byte distances that follows the count.
void op_jump_table(InterpState& st, uint8_t* operand) {
    int16_t n = static_cast<int16_t>(load_u16le(operand));
    if (n < 1 || (st.size - st.next) / 4 < static_cast<uint32_t>(n)) {
        st.fault("a jump table without its entries");
        return;
    }
    if (!st.need(1)) {
        return;
    }
    int32_t t = int_operand(st.stack()[st.top - 1]);
    st.pop();
    // The last entry doubles as the default: with three entries, 1 takes entry 1, while -1 and 7
    // take entry 2.
    int32_t index = t < 0 || t >= n ? n - 1 : t;
    // Each distance counts from the end of its own entry, so entry 1 is relative to st.next + 8.
    uint32_t entry_end = st.next + 4 * static_cast<uint32_t>(index + 1);
    uint32_t target = 0;
    if (st.jump_target(load_i32le(operand + 2 + 4 * index), entry_end, target)) {
        st.pc = target;
    }
}

void note_line(Vm& vm, ScriptThread& t, ScriptObject& object, int16_t line) {
    t.frames.back().line = line;
    // Read marks follow thread 0 only; other threads just record their line.
    if (t.id != 0) {
        return;
    }
    // The running object's record, taken afresh: a reload may replace it.
    ReadMarkRecord* marks = object.read_marks;
    if (!marks) {
        // In a called script without marks the flag keeps its earlier value; only the outermost
        // frame resets it.
        if (t.frames.size() == 1) {
            vm.already_read = false;
        }
    } else {
        std::vector<uint8_t>& bits = marks->bitmap;
        size_t byte = static_cast<size_t>(line) / 8;
        if (line >= 0 && byte < bits.size()) {
            uint8_t mask = static_cast<uint8_t>(1u << (line % 8));
            vm.already_read = (bits[byte] & mask) != 0;
            bits[byte] |= mask;
        } else {
            vm.already_read = false;
        }
    }
    // Comes last, so it overrides the flag for this script whatever the bitmap said; the bit has
    // been marked all the same.
    if (!vm.force_read_script.empty() && sjis::equals_nocase(vm.force_read_script, object.name)) {
        vm.already_read = true;
    }
}

void op_line(InterpState& st, uint8_t* operand) {
    note_line(st.vm, st.t, *st.object, static_cast<int16_t>(load_u16le(operand)));
    if (st.vm.hooks.line) {
        // The hook works on the thread's frame, so the position must be stored before it runs.
        st.store(st.pc);
        st.vm.hooks.line(st.vm, st.t);
    }
}

void op_event_target(InterpState& st, uint16_t op, uint8_t* operand) {
    Frame& f = st.frame();
    auto code = static_cast<Opcode>(op);
    if (code == Opcode::TargetClear) {
        // Clearing looks at the existing record only, so a frame without extras does not get one
        // just to be emptied.
        if (f.extras_record) {
            f.extras_record->event_targets = {};
        }
        return;
    }
    CodePos target;
    if (!target_in_code(st, operand, target)) {
        return;
    }
    // Taking a target that is already signalled jumps there at once.
    auto take = [&](int slot) {
        f.extras().event_targets[slot] = target;
        // The signal is used up by the jump, while the target stays registered for later events.
        if (st.t.pending_events[slot]) {
            st.t.pending_events[slot] = false;
            st.pc = target.offset;
            return true;
        }
        return false;
    };
    switch (code) {
    case Opcode::TargetA:
        take(0);
        break;
    case Opcode::TargetB:
        take(1);
        break;
    case Opcode::TargetC:
        take(2);
        break;
    case Opcode::TargetAll:
        f.extras().event_targets = {target, target, target};
        // Only one waiting signal is used, looked for in the order 0, 2, 1. With 1 and 2 both
        // pending, 2 is cleared and 1 stays pending.
        for (int slot : {0, 2, 1}) {
            if (st.t.pending_events[slot]) {
                st.t.pending_events[slot] = false;
                st.pc = target.offset;
                break;
            }
        }
        break;
    case Opcode::SkipTarget:
        f.extras().skip_target = target;
        break;
    default:
        f.extras().cleanup_target = target;
        break;
    }
}

// Looks from the innermost frame outwards for a skip target that lies ahead in the code its frame
// is running. If no frame has one, nothing changes.
void op_skip(InterpState& st) {
    auto& frames = st.t.frames;
    for (size_t k = frames.size(); k-- > 0;) {
        Frame& f = frames[k];
        // The running frame's current position is in st; the outer frames hold theirs in pos.
        CodePos at = k + 1 == frames.size() ? CodePos{st.object, st.next} : f.pos;
        const CodePos& skip_target = f.seen().skip_target;
        // A target already reached or passed does not count: at offset 120, a target of 120 or 80
        // is ignored and 200 is taken.
        if (skip_target.empty() || skip_target.object != at.object ||
            at.offset >= skip_target.offset) {
            continue;
        }
        FrameExtras& extras = f.extras();
        CodePos target = extras.skip_target;
        // A target serves one skip. The frame's waits are cleared with it, so the code at the
        // target does not inherit an old deadline.
        extras.skip_target = {};
        extras.wait_deadline = 0;
        extras.recheck_deadline = 0;
        extras.wait_frames = 0;
        if (k + 1 == frames.size()) {
            st.pc = target.offset;
            return;
        }
        // An outer frame continues: the frames above it are dropped with their values.
        while (st.top > f.stack_top) {
            st.pop();
        }
        // The values above were popped first, down to the stack_top this frame saved when it made
        // its call.
        frames.resize(k + 1);
        f.pos = target;
        st.frames_changed = true;
        return;
    }
}

// Passes a text or control record, or the end of text, to its hook, then brings the local state
// back in line with whatever the hook did to the stack and frames.
void op_text(InterpState& st, uint16_t op, uint8_t* operand) {
    auto code = static_cast<Opcode>(op);
    TextStep step = TextStep::Done;
    st.store(st.next);
    // The hooks take a control record's values off the stack and inject the
    // handlers of the events they raise above this frame.
    size_t depth = st.t.frames.size();
    if (code == Opcode::TextEnd) {
        if (st.vm.hooks.text_end) {
            step = st.vm.hooks.text_end(st.vm, st.t);
        }
    } else {
        uint16_t len = load_u16le(operand);
        if (st.size - st.next < len) {
            st.fault("a truncated text");
            return;
        }
        std::string_view bytes(reinterpret_cast<const char*>(operand + 2), len);
        // One closing NUL is not part of the text.
        if (!bytes.empty() && bytes.back() == '\0') {
            bytes.remove_suffix(1);
        }
        st.pc = st.next + len;
        auto& hook = code == Opcode::Text ? st.vm.hooks.text : st.vm.hooks.control;
        if (hook) {
            step = hook(st.vm, st.t, bytes);
        }
    }
    // The same instruction runs again on the thread's next turn, so the hook gets the same bytes
    // once more.
    if (step == TextStep::Again) {
        st.pc = st.start;
        st.yield = Yield::Yielded;
    }
    // With no frame added or removed, only the stack top can have moved.
    if (st.t.frames.size() == depth) {
        st.top = st.frame().stack_top;
        return;
    }
    // This frame resumes once the injected handlers return: after the text, or at its start when
    // the step was Again.
    if (st.t.frames.size() > depth) {
        st.t.frames[depth - 1].pos.offset = st.pc;
    }
    st.frames_changed = true;
}

} // namespace tovrel
