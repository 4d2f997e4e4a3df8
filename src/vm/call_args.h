// Reading the arguments of a system call as the conventions take them: the
// payload as it is, without converting kinds; a missing argument reads as 0 or "".
#pragma once

#include "vm/interpreter.h"
#include "vm/syscall_table.h"
#include "vm/value.h"

#include <string_view>
#include <vector>

namespace tovrel {

// The text up to its first NUL, as the runtime's C string routines see it.
inline std::string_view text_arg(const SyscallArgs& call, int32_t k) {
    if (k > call.count) {
        return {};
    }
    const Value& v = call.arg(k);
    return v.kind == ValueKind::String ? std::string_view(v.s->bytes()) : std::string_view();
}

inline int32_t int_arg(const SyscallArgs& call, int32_t k) {
    return k > call.count ? 0 : int_operand(call.arg(k));
}

// The 32 bits of a number argument read as floating.
inline float float_arg(const SyscallArgs& call, int32_t k) {
    if (k > call.count) {
        return 0.0f;
    }
    const Value& v = call.arg(k);
    return static_cast<uint16_t>(v.kind) <= 1 ? v.f : 0.0f;
}

inline void push_text(const SyscallArgs& call, std::string_view text) {
    call.push(string_value(new_string(text)));
}

inline SyscallResult done_int(const SyscallArgs& call, int32_t i) {
    call.push_int(i);
    return SyscallResult::Done;
}

inline SyscallResult done_text(const SyscallArgs& call, std::string_view text) {
    push_text(call, text);
    return SyscallResult::Done;
}

// Arguments from k on, argument k first, without taking references.
inline std::vector<Value> args_from(const SyscallArgs& call, int32_t k) {
    std::vector<Value> out;
    for (int32_t i = k; i <= call.count; ++i) {
        out.push_back(call.arg(i));
    }
    return out;
}

// What the dispatcher does after an ordinary call, for a control-transfer call
// that did not transfer: the arguments released, the result kept by the
// expression form.
inline void finish_in_place(const SyscallArgs& call, int32_t result) {
    while (stack_top(call.thread) > call.base) {
        pop_value(call.thread);
    }
    if (call.expression) {
        push_value(call.thread, int_value(result));
    }
}

} // namespace tovrel
