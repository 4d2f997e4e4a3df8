// The message window and the message log in the shipped program: the
// interpreter's text instructions, the console and log calls, the env's
// layout switches and the debug title.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void wire_message_window(Runtime& rt);
// Once the env file is read and the front page exists.
void start_message_window(Runtime& rt);

} // namespace tovrel
