// Runs a script thread's instructions until it waits, yields or ends.
#pragma once

#include "vm/vm.h"

#include <cstdint>
#include <vector>

namespace tovrel {

// One turn of a thread. A budget above 0 ends the turn after that many steps
// (Yield::Budget), so that no caller can be held forever. A step is a backward
// jump, a call or an out-of-line instruction: no loop or recursion runs without
// them, and the straight code between two of them is bounded by its length.
Yield run_thread(Vm& vm, ScriptThread& thread, uint64_t budget = 0);

// Points the thread's outermost frame at pos with the arguments of a call
// (argument 1 first) and their count below the frame's locals.
void start_thread_at(ScriptThread& thread, CodePos pos, const std::vector<Value>& args);

// Stack primitives shared with the system calls (push_value is with the thread).
void pop_value(ScriptThread& thread);
Value& top_value(ScriptThread& thread);
uint32_t stack_top(const ScriptThread& thread);

} // namespace tovrel
