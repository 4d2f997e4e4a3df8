// The font and screen dialogs in the running program: their calls, and the
// menu items that open them.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// SELFONT and SCREENOPTION open from the menu; other names go on to the
// opener that was there before.
void wire_font_screen_dialogs(Runtime& rt);

} // namespace tovrel
