// System calls that read and write values of the player's settings store.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

// The calls use the store that vm.settings points to; without one, reads give
// their defaults and writes do nothing.
void register_settings_calls(SyscallTable& table);

} // namespace tovrel
