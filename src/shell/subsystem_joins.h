// The hooks by which one subsystem of the shell reaches another: the menu's
// screen modes and movie, saving's menu refresh and movie stop.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// After every subsystem is wired.
void join_subsystems(Runtime& rt);

} // namespace tovrel
