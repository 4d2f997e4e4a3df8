// The hooks by which one subsystem reaches another: the menu's screen modes,
// movie and texts; what saving keeps of the text and sound, and the movie
// hidden around its dialogs; voices through
// the message window; a movie's sound in the mixer.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// After every subsystem is wired.
void join_subsystems(Runtime& rt);

} // namespace tovrel
