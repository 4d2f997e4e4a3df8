// The shell's side of graphics: the calls and hooks, the front page of the
// client size, persistence after the initialisation function, the reset of
// every run, and frames shown in the window (with the screenshots asked for).
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// Before start-up: calls, scene hooks and the scheduler's frame.
void wire_graphics(Runtime& rt);
// After the window exists: the persistent front page of the client size.
void create_front_page(Runtime& rt);
// When the initialisation function has returned.
void make_graphics_persistent(Runtime& rt);
// Every reset of the game state.
void reset_graphics(Runtime& rt);
// Presents what changed and writes the screenshots that are due.
void show_window_frame(Runtime& rt);
// Writes the screenshots whose time has come, of the window as last presented.
void take_due_screenshots(Runtime& rt);

} // namespace tovrel
