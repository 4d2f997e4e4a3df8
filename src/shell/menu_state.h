// The menu's start-up adjustments and its state refresh, and the wiring of the
// main window's menu into the runtime.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// Removes and greys items by the env flags and the stored settings, turns the
// joystick on when the player left it on, then shows the bar.
void start_main_menu(Runtime& rt);
// Check marks and enabled states from the runtime's state; the bar redrawn.
void refresh_menu(Runtime& rt);
// The choice marks' refresh and the return to the title; after the scheduler's
// system-request hook is set.
void wire_main_menu(Runtime& rt);

} // namespace tovrel
