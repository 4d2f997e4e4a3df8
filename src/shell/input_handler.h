// The window handler that keeps the input state, the hooks through which the
// scheduler and the system calls read it, the joystick polling and the input
// system calls.
#pragma once

#include "shell/runtime.h"
#include "vm/syscall_table.h"

namespace tovrel {

// Registers the handler in the chain and fills the input hooks.
void wire_input(Runtime& rt);

void register_input_calls(SyscallTable& table);

// Once per pass, before the pump: at most every 10 ms, the controllers'
// changes become key messages.
void poll_joystick(Runtime& rt);

// The pointer moves to the game point (-10000: back to the real pointer).
void set_mouse_position(Runtime& rt, int32_t x, int32_t y);
// The blank cursor, or the one before it.
void hide_cursor(Runtime& rt);
void show_cursor(Runtime& rt);

} // namespace tovrel
