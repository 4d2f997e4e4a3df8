// The persistence side of the run state: its reset, the load the main loop
// carries out after the scheduler returned 2, and the files written at exit.
#pragma once

#include "persist/persist.h"
#include "vm/vm.h"

#include <functional>

namespace tovrel {

// The system and read-mark files on the first call; then the globals and the
// snapshot lists cleared, saving and save points off, no request in progress
// or pending. The just-loaded flag stays: it belongs to the load under way.
void reset_persist_run_state(Vm& vm, Persist& p);

// The save file's whole contents parsed and its scripts resolved before the
// run state is reset (reset is called in between), then put in place. After
// it, whether the file loaded or not: saving allowed, the snapshot empty,
// thread 0 current. False when nothing of the game was loaded.
bool load_pending_save(Vm& vm, Persist& p, const std::function<void()>& reset_run_state);

// ExecOut's first two steps: the read marks, then the system file.
void write_exit_files(Vm& vm, Persist& p);
// ExecOut's "thumbnail" and "save_*" steps.
void free_thumbnail(Persist& p);
void free_snapshot(Persist& p);

} // namespace tovrel
