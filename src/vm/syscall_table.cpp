#include "vm/syscall_table.h"

#include "vm/interpreter.h"
#include "vm/syscall_catalogue.h"

namespace tovrel {

Value& SyscallArgs::arg(int32_t k) const {
    return thread.stack[base + static_cast<uint32_t>(count - k)];
}

void SyscallArgs::push(const Value& v) const {
    push_value(thread, v);
}

void SyscallArgs::push_int(int32_t i) const {
    push_value(thread, int_value(i));
}

void register_syscall(SyscallTable& table, std::string_view name, SyscallHandler handler,
                      bool control_transfer) {
    table.entries[syscall_hash(name)] = {name, handler, control_transfer};
}

const SyscallEntry* find_syscall(const SyscallTable& table, uint32_t hash) {
    auto it = table.entries.find(hash);
    return it == table.entries.end() ? nullptr : &it->second;
}

} // namespace tovrel
