// The reset of the run state that every start, start-over and load goes
// through before thread 0 enters a script.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// Threads, the global variables, the skip state and the clock, the handlers
// that are not permanent, graphics and input go back to a fresh game's state.
// Eternal variables are never touched.
void reset_run_state(Runtime& rt);

// After the scheduler has returned: the start page is shown again, so that no
// page of the run that ended stays the front page.
void return_to_start_page(Runtime& rt);

} // namespace tovrel
