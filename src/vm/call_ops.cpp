// Script function calls and returns, parameter checks, declared locals and
// system-call dispatch.
#include "base/le.h"
#include "base/text_format.h"
#include "vm/function_names.h"
#include "vm/interp_ops.h"
#include "vm/script_loader.h"

namespace tovrel {
namespace {

// A type byte above 5 falls back to Int here; op_params still reports such a byte as a mismatch.
ValueKind type_of(uint8_t byte) {
    return byte <= 5 ? static_cast<ValueKind>(byte) : ValueKind::Int;
}

// The arguments' place after a call: the result (or nothing) at base.
void finish_call_stack(InterpState& st, uint32_t base, bool keep_result) {
    st.reserve(1);
    Value* s = st.stack();
    st.top = static_cast<uint32_t>(collapse_call_values(s + base, s + st.top, keep_result) - s);
}

} // namespace

// Lays the argument count on top of the arguments and starts the callee's locals above it. With
// two arguments at 8 and 9, the count goes to 10, local_base becomes 11 and the caller's stack_top
// 8, which is where op_return later puts the result.
void enter_call(InterpState& st, uint32_t argc, CodePos pos) {
    st.push(int_value(static_cast<int32_t>(argc)));
    if (st.t.frames.size() >= kMaxFrames) {
        fail_fatal(st.vm.boxes, sjis_text("スタックオーバーフロー : ネストが深すぎます"), -1);
    }
    Frame& caller = st.frame();
    caller.pos.offset = st.pc;
    caller.stack_top = st.top - (argc + 1);
    int16_t line = caller.line;
    // Frames are reserved up to the limit, so caller stays valid until here.
    Frame& callee = st.t.frames.emplace_back();
    callee.pos = pos;
    callee.line = line;
    callee.local_base = st.top;
    callee.stack_top = st.top;
    st.frames_changed = true;
}

// The operand holds the function hash, a cache index at byte 4 and the argument count at byte 8.
void op_call(InterpState& st, bool keep_result, uint8_t* operand) {
    uint32_t hash = load_u32le(operand);
    uint32_t cache = load_u32le(operand + 4);
    int16_t argc = static_cast<int16_t>(load_u16le(operand + 8));
    if (argc < 0) {
        st.fault("a negative argument count");
        return;
    }
    if (!st.need(static_cast<uint32_t>(argc))) {
        return;
    }
    // Kept in the caller's frame, because op_return reads it once the callee's frame is gone.
    st.frame().result_mode = keep_result ? ResultMode::Keep : ResultMode::Drop;
    CodePos pos;
    // The cached index is one-based, so 0 means not yet resolved. Comparing the hash rejects an
    // index that belongs to another function.
    if (cache != 0 && cache <= st.vm.resolved_calls.size() &&
        st.vm.resolved_calls[cache - 1].hash == hash) {
        pos = st.vm.resolved_calls[cache - 1].pos;
    } else {
        st.store(st.start);
        pos = require_function(st.vm, hash);
        st.vm.resolved_calls.push_back({hash, pos});
        // Written into the code itself, so the next run of this call site skips the lookup.
        store_u32le(operand + 4, static_cast<uint32_t>(st.vm.resolved_calls.size()));
    }
    enter_call(st, static_cast<uint32_t>(argc), pos);
}

// Leaves the current frame, unless it has a cleanup target or is the thread's last one. The loop
// goes on unwinding while the frame returned to has no position to resume at.
void op_return(InterpState& st) {
    for (;;) {
        Frame& f = st.frame();
        f.stack_top = st.top;
        // The cleanup code runs in the same frame before it is left. The target is cleared first,
        // so the return that ends the cleanup really leaves the frame instead of running it again.
        if (!f.seen().cleanup_target.empty()) {
            f.pos = f.extras().cleanup_target;
            f.extras().cleanup_target = {};
            st.frames_changed = true;
            return;
        }
        if (st.t.frames.size() == 1) {
            f.pos.offset = st.start;
            st.t.ended = true;
            st.yield = Yield::Yielded;
            st.frames_changed = true;
            return;
        }
        st.t.frames.pop_back();
        Frame& caller = st.frame();
        uint32_t base = caller.stack_top;
        // The floor is the stack_top of the frame below the one now running; values under it
        // belong to outer frames. The outermost frame has floor 0.
        st.floor = st.t.frames.size() > 1 ? st.t.frames[st.t.frames.size() - 2].stack_top : 0;
        finish_call_stack(st, base, caller.result_mode == ResultMode::Keep);
        caller.stack_top = st.top;
        st.frames_changed = true;
        if (!caller.pos.empty()) {
            return;
        }
    }
}

// Checks the arguments against a list of type bytes. The first type belongs to the value just
// below the count, the second to the one below that, and so on.
void op_params(InterpState& st, uint8_t* operand) {
    int16_t m = static_cast<int16_t>(load_u16le(operand));
    if (m < 0 || st.size - st.next < static_cast<uint32_t>(m)) {
        st.fault("a truncated parameter list");
        return;
    }
    const uint8_t* types = operand + 2;
    st.pc = st.next + static_cast<uint32_t>(m);
    uint32_t base = st.frame().local_base;
    if (base < 1 || base - 1 < st.floor || base - 1 >= st.top) {
        st.fault("a parameter check without an argument count");
        return;
    }
    int32_t n = int_operand(st.stack()[base - 1]);
    // With too few arguments, a full set of defaults and a new count are pushed above the old ones
    // and local_base moves past them. The given arguments are not used, but stay below until the
    // return collapses them. Pushing from the last type to the first leaves type 0 next to the
    // count.
    if (n < m) {
        report(st.vm, sjis_text("関数のパラメータが不足しています。"));
        for (int k = m - 1; k >= 0; --k) {
            st.push(default_value(type_of(types[k])));
        }
        st.push(int_value(m));
        st.frame().local_base = st.top;
        return;
    }
    for (int i = 1; i <= m; ++i) {
        if (base - 1 < st.floor + static_cast<uint32_t>(i)) {
            st.fault("an argument count larger than the arguments");
            return;
        }
        // A wrong kind is only reported; the value stays as passed and the call goes on.
        if (st.stack()[base - 1 - static_cast<uint32_t>(i)].kind != type_of(types[i - 1]) ||
            types[i - 1] > 5) {
            report(st.vm, sjis_format("関数のパラメータが(%d個中、%d番目)間違っています。", m, i));
        }
    }
}

// Pushes one default value for each type byte, in list order, so the first local lies lowest.
void op_locals(InterpState& st, uint8_t* operand) {
    int16_t k = static_cast<int16_t>(load_u16le(operand));
    if (k < 0 || st.size - st.next < static_cast<uint32_t>(k)) {
        st.fault("a truncated local list");
        return;
    }
    st.pc = st.next + static_cast<uint32_t>(k);
    st.reserve(static_cast<uint32_t>(k));
    for (int i = 0; i < k; ++i) {
        st.push(default_value(type_of(operand[2 + i])));
    }
}

void op_syscall(InterpState& st, bool keep_result, uint8_t* operand) {
    uint32_t hash = load_u32le(operand);
    int16_t argc = static_cast<int16_t>(load_u16le(operand + 4));
    if (argc < 0) {
        st.fault("a negative argument count");
        return;
    }
    if (!st.need(static_cast<uint32_t>(argc))) {
        return;
    }
    uint32_t base = st.top - static_cast<uint32_t>(argc);
    // The call site keeps the handler it found; the code at an offset never changes.
    uint16_t& site = st.object->syscall_sites()[st.start];
    // The site value is one-based too. 0 stands for not looked up or not found, so an undefined
    // call is looked up again each time it runs.
    if (site == 0) {
        site = syscall_slot(st.vm.syscalls, hash);
    }
    const SyscallEntry* entry = site == 0 ? nullptr : &st.vm.syscalls.entries[site - 1u];
    if (!entry) {
        st.store(st.start);
        report(st.vm, sjis_format("組み込み関数[%08X]は定義されていません", hash),
               syscall_name_note(hash));
        // An undefined call acts as if it had returned 0, and its arguments are still taken off
        // the stack.
        st.push(int_value(0));
        finish_call_stack(st, base, keep_result);
        return;
    }
    // The handler works on the frame; the position is after the call meanwhile.
    st.store(st.next);
    SyscallArgs args{st.vm, st.t, argc, keep_result, base, &st.yield};
    finish_syscall(st, *entry, entry->handler(args), args);
}

void finish_syscall(InterpState& st, const SyscallEntry& entry, SyscallResult result,
                    const SyscallArgs& args) {
    // After a control transfer the top frame may no longer be the one that made the call, so its
    // stack is left alone.
    if (entry.control_transfer || st.t.frames.empty()) {
        st.frames_changed = true;
        return;
    }
    // Handlers work on the frame's own stack_top, so the local copy is refreshed before anything
    // is counted.
    st.top = st.frame().stack_top;
    if (result == SyscallResult::Wait) {
        // Runs again on the thread's next turn.
        st.pc = st.start;
        if (st.yield == Yield::None) {
            st.yield = Yield::Waiting;
        }
        return;
    }
    // The arguments plus exactly one result: with base 5 and two arguments the top must be 8.
    // Extra values are popped from the top, so the first one pushed remains, and a missing result
    // becomes 0.
    uint32_t expected = args.base + static_cast<uint32_t>(args.count) + 1;
    while (st.top > expected) {
        st.pop();
    }
    if (st.top < expected) {
        st.push(int_value(0));
    }
    finish_call_stack(st, args.base, args.expression);
}

} // namespace tovrel
