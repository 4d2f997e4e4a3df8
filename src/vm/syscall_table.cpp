/*
 * Keeps handlers in a vector and maps each name's hash to its index there, so a call site can
 * resolve once and then go by slot. Slots are the index plus 1, which leaves 0 to mean not found.
 */
#include "vm/syscall_table.h"

#include "vm/syscall_catalogue.h"

namespace tovrel {

void register_syscall(SyscallTable& table, std::string_view name, SyscallHandler handler,
                      bool control_transfer) {
    SyscallEntry entry{name, handler, control_transfer};
    auto [it, added] =
        table.index.try_emplace(syscall_hash(name), static_cast<uint16_t>(table.entries.size()));
    if (added) {
        table.entries.push_back(entry);
    } else {
        table.entries[it->second] = entry;
    }
}

uint16_t syscall_slot(const SyscallTable& table, uint32_t hash) {
    auto it = table.index.find(hash);
    return it == table.index.end() ? 0 : static_cast<uint16_t>(it->second + 1);
}

// The pointer goes into the entries vector, so registering a new name afterwards can make it
// stale; a slot stays good.
const SyscallEntry* find_syscall(const SyscallTable& table, uint32_t hash) {
    uint16_t slot = syscall_slot(table, hash);
    return slot == 0 ? nullptr : &table.entries[slot - 1u];
}

} // namespace tovrel
