// A modal dialog over the window: a playing movie is hidden while it is open
// and shown again afterwards. Every modal dialog calls the pair around itself;
// nested dialogs keep the movie hidden until the outermost one ends, and no
// settings dialog opens while one is open.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void modal_dialog_begin(Runtime& rt);
void modal_dialog_end(Runtime& rt);

} // namespace tovrel
