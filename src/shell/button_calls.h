// The button and mouse-event system calls, the mouse-event window handler,
// and the clean-up of a thread's buttons.
#pragma once

#include "shell/runtime.h"
#include "vm/syscall_table.h"

namespace tovrel {

void register_button_calls(SyscallTable& table);
// A thread that goes takes its buttons along.
void wire_buttons(Runtime& rt);

} // namespace tovrel
