// The list of script threads (oldest first; passes walk it newest first), their
// ids, frames pushed by native code, and the reset of the run state.
#pragma once

#include "vm/vm.h"

#include <cstdint>
#include <vector>

namespace tovrel {

// The live thread with the id, or null.
ScriptThread* find_thread(Vm& vm, int32_t id);

// The next id: seeded at random the first time, unique among live threads
// once the counter has wrapped.
int32_t next_thread_id(Vm& vm);

// A new thread at the end of the list, without frames.
ScriptThread& create_thread(Vm& vm, int32_t id);

// Unlinks the thread and drops its non-permanent event handlers. Its memory is
// kept until the next scheduler pass.
void destroy_thread(Vm& vm, ScriptThread& thread);

// Frees the threads destroyed since the last call.
void free_released_threads(Vm& vm);

// Starts the thread over at pos with the arguments (argument 1 first): frames
// and stack released, its non-permanent event handlers removed.
void reset_thread(Vm& vm, ScriptThread& thread, CodePos pos, const std::vector<Value>& args);

// Calls pos with the argc values on top of the thread's stack as its arguments
// (argument 1 on top), as a script call would. Stops the program at the frame limit.
void enter_native_call(Vm& vm, ScriptThread& thread, uint32_t argc, CodePos pos);

// Every thread destroyed, a new thread 0 current, non-permanent handlers gone,
// the skip flags (but auto-ready and FastModeFlg_AR) cleared and the clock reset.
void reset_run_threads(Vm& vm);

} // namespace tovrel
