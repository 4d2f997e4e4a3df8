// Where "debugout.log" goes when the game's own folder cannot take it.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// In debug mode, with no cache folder holding the log and a game folder that
// cannot be written: the per-user state folder, one folder per game
// ("NAME-HASH" from the game folder's path). The log says where it went.
void place_debug_log(Runtime& rt);

} // namespace tovrel
