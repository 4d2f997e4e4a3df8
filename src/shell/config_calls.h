// System calls of the player's settings: the speeds, volumes and voice
// switches the scripts read and set, the voice dialog's labels, and the
// settings dialogs.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

// The calls reach the runtime through the input state's owner; without it
// they give 0 and change nothing.
void register_config_calls(SyscallTable& table);

} // namespace tovrel
