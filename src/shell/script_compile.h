// Source files dropped on the window go to the script compiler; once it has
// compiled them the game starts over with the changed scripts reloaded.
#pragma once

#include "shell/runtime.h"
#include "shell/window_messages.h"

#include <string_view>

namespace tovrel {

// A ".tvs" or ".txt" file is compiled and the compile is pending; any other
// file clears a pending compile.
void compile_dropped_source(Runtime& rt, std::string_view utf8_path);

// The compiler's end: kMsgCompiled while a compile is pending and the game
// runs its main loop closes the movie and starts over; kMsgCompileFailed
// only forgets the compile.
int compile_window_handler(void* runtime, const WindowMessage& m);

// At the start over: the loaded scripts whose files changed, loaded again.
void reload_scripts_if_compiled(Runtime& rt);

} // namespace tovrel
