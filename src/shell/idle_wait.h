// How the scheduler waits when every thread waits and nothing on screen moves:
// on the platform's next event, no longer than the next screenshot or the end
// of a timed run, and only briefly while messages are coming in.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void wire_idle_wait(Runtime& rt);

} // namespace tovrel
