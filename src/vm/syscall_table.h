// System calls found by the hash of "$" + name + "@TOVREL".
#pragma once

#include "vm/script_thread.h"
#include "vm/value.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrel {

struct Vm;

enum class SyscallResult {
    Done,       // pushed exactly one result
    Wait,       // must run again on the thread's next turn; pushed nothing
    Transferred // a control-transfer call that arranged the stack itself
};

// One running call: argument k (1-based) is the k-th entry below the top.
struct SyscallArgs {
    Vm& vm;
    ScriptThread& thread;
    int32_t count;
    bool expression; // the caller keeps the result
    uint32_t base;   // stack index of the lowest argument
    Yield* yield;    // set to end the thread's turn with that code

    Value& arg(int32_t k) const { return thread.stack[base + static_cast<uint32_t>(count - k)]; }
    void push(const Value& v) const { push_value(thread, v); } // takes over v's reference
    void push_int(int32_t i) const { push_value(thread, int_value(i)); }
};

using SyscallHandler = SyscallResult (*)(const SyscallArgs& call);

struct SyscallEntry {
    std::string_view name;
    SyscallHandler handler;
    // Takes over the stack handling: the dispatcher leaves the stack as it is.
    bool control_transfer = false;
};

// The entries stay at their index for the table's life (a name registered
// again takes its old place), so call sites keep the index they resolved.
struct SyscallTable {
    std::vector<SyscallEntry> entries;
    std::unordered_map<uint32_t, uint16_t> index; // by hash
};

// One line of a family's registration table.
struct SyscallRegistration {
    std::string_view name;
    SyscallHandler handler;
    bool control_transfer = false;
};

void register_syscall(SyscallTable& table, std::string_view name, SyscallHandler handler,
                      bool control_transfer = false);
const SyscallEntry* find_syscall(const SyscallTable& table, uint32_t hash);
// The entry's index plus 1, or 0 when the hash names none.
uint16_t syscall_slot(const SyscallTable& table, uint32_t hash);

template <size_t N>
void register_syscalls(SyscallTable& table, const SyscallRegistration (&calls)[N]) {
    for (const SyscallRegistration& r : calls) {
        register_syscall(table, r.name, r.handler, r.control_transfer);
    }
}

} // namespace tovrel
