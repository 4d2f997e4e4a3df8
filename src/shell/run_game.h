// A game from start to end: start-up step by step, the main loop, and the
// clean shutdown once the loop ends.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// Fills the scheduler's settings and hooks, the debug hooks and the run log,
// and adds every family of system calls.
void wire_runtime(Runtime& rt);

// Once per scheduler pass and in every modal wait: due screenshots, the
// sound's boxes, the debugger, the --run-for end, controllers and messages.
void pump_once(Runtime& rt);

// Start-up up to the main loop; ends the process where start-up must.
void start_game(Runtime& rt);

// The main loop: 2 loads a game, 5 starts over, anything else ends it.
void run_main_loop(Runtime& rt);

// Everything, from the first step to the end of the process.
[[noreturn]] void run_game(Runtime& rt);

} // namespace tovrel
