// Reading system-call arguments and ending control-transfer calls.
#pragma once

#include "vm/interpreter.h"
#include "vm/syscall_table.h"
#include "vm/value.h"

#include <string_view>
#include <vector>

namespace tovrel {

// Argument k, or 0 when the call has fewer. Numbers give their 32 bits as they
// stand (a floating argument read as an integer is not converted); strings and
// arrays give 0.
inline int32_t int_arg(const SyscallArgs& call, int k) {
    return k > call.count ? 0 : int_operand(call.arg(k));
}

inline float float_arg(const SyscallArgs& call, int k) {
    if (k > call.count || static_cast<uint16_t>(call.arg(k).kind) > 1) {
        return 0.0f;
    }
    return call.arg(k).f;
}

// The bytes of a string argument; empty for a missing or non-string one.
inline std::string_view text_arg(const SyscallArgs& call, int k) {
    if (k > call.count) {
        return {};
    }
    const Value& v = call.arg(k);
    return v.kind == ValueKind::String ? std::string_view(v.s->bytes()) : std::string_view();
}

// Arguments from k on, argument k first, without taking references.
inline std::vector<Value> args_from(const SyscallArgs& call, int k) {
    std::vector<Value> out;
    for (int i = k; i <= call.count; ++i) {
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
