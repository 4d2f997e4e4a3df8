// The window handler that keeps the input state, the hooks through which the
// scheduler and the system calls read it, and the input calls built so far.
#pragma once

#include "shell/runtime.h"
#include "vm/syscall_table.h"

namespace tovrel {

// Registers the handler in the chain and fills the input hooks.
void wire_input(Runtime& rt);

void register_input_calls(SyscallTable& table);

} // namespace tovrel
