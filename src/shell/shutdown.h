// The ways a game ends and the clean-up each takes, in their fixed order.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// Writes what the game keeps and releases the run's state, naming each step in
// the window title in debug mode.
void exec_out(Runtime& rt);
void release_scripts(Runtime& rt);
// The window values of the settings store; clears the abnormal-end flag.
void save_window_settings(Runtime& rt);
// Leaves full screen and lets go of the front page ("KATAZUKE").
void release_display(Runtime& rt);
// A retry box was cancelled: what can be kept is kept.
void emergency_exit(Runtime& rt);

// The end of the main loop, system_end, the debugger's quit and the run-time
// limit: everything written and released, the quit message posted.
void shut_down_cleanly(Runtime& rt);

// The player closes the window: the question, then the end or nothing.
void close_requested(Runtime& rt);

// The main window's messages: the close command and the debugger's quit.
int main_window_handler(void* runtime, const WindowMessage& message);

} // namespace tovrel
