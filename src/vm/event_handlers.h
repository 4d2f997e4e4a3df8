// Event handlers: functions that events inject as calls into threads.
#pragma once

#include "vm/vm.h"

#include <cstdint>
#include <vector>

namespace tovrel {

void add_event_handler(Vm& vm, int32_t owner, uint32_t event, CodePos pos, bool first);
// The owner's non-permanent handlers of the event at pos; none during the init phase.
void remove_event_handler(Vm& vm, int32_t owner, uint32_t event, CodePos pos);
// The owner's non-permanent handlers.
void remove_thread_handlers(Vm& vm, int32_t owner);
// Every non-permanent handler (a reset of the run state).
void remove_transient_handlers(Vm& vm);
// What exists once the start script's init function has finished survives every reset.
void make_handlers_permanent(Vm& vm);

// Runs pos in the thread the next time it gets a turn, on top of what it was
// doing, with the arguments (argument 1 first); the thread continues where it
// was once the handler returns.
void inject_call(Vm& vm, ScriptThread& thread, CodePos pos, const std::vector<Value>& args);

// Every handler of the event, in registration order, into its owner. A handler
// whose owner is gone is dropped (unless permanent or during the init phase).
void raise_event(Vm& vm, uint32_t event, const std::vector<Value>& args);
// Every handler of the event, in reverse order, into the one thread.
void raise_event_in(Vm& vm, ScriptThread& thread, uint32_t event, const std::vector<Value>& args);

} // namespace tovrel
