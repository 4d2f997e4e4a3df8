// Reading the arguments of a system call as the conventions take them: the
// payload as it is, without converting kinds; a missing argument reads as 0 or "".
#pragma once

#include "vm/syscall_table.h"
#include "vm/value.h"

#include <string_view>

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

// The name and handler of one call in a family's registration table.
struct CallRegistration {
    std::string_view name;
    SyscallHandler handler;
};

template <size_t N> void register_calls(SyscallTable& table, const CallRegistration (&calls)[N]) {
    for (const CallRegistration& r : calls) {
        register_syscall(table, r.name, r.handler);
    }
}

} // namespace tovrel
