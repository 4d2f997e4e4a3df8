// The sound subsystem in the shipped program: its calls, the player's settings
// it reads, the start of the audio engine, and the boxes the streaming thread
// asks the main thread to show.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void wire_sound(Runtime& rt);
// Once the window exists: the env's voice default, the mode, the audio engine.
void start_sound(Runtime& rt);
// From the pump: the box for each file the streaming thread could not open.
void show_sound_boxes(Runtime& rt);

} // namespace tovrel
