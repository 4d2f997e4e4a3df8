// What the main window does with menu commands and function keys: actions of
// the runtime, or requests for the scheduler to carry out.
#pragma once

#include "shell/runtime.h"

#include <cstdint>

namespace tovrel {

void run_menu_command(Runtime& rt, int32_t id);
// A key pressed without Alt; BEXMENU remaps it first.
void function_key(Runtime& rt, int32_t vk);
// A key pressed with Alt held.
void alt_function_key(Runtime& rt, int32_t vk);

// Posts the request unless the same one runs; while input is locked only 92-95.
void post_request(Runtime& rt, int32_t code);
// The click-suppression step of the menu and the keys, then the skip mode.
void skip_toggle(Runtime& rt, int32_t mode);

// The menu commands, the function keys and the menu's state refresh: the main
// window's handler.
int menu_window_handler(void* runtime, const WindowMessage& message);

} // namespace tovrel
