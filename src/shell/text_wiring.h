// The text subsystem in the shipped program: its calls, the hooks it reads the
// player's settings and the skip state through, and the start-up glyph caches.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void wire_text(Runtime& rt);
// Once the env file and the settings are read: the env's switches, the
// player's face substitutes and the glyph caches of the two startup sets.
void start_text(Runtime& rt);

} // namespace tovrel
