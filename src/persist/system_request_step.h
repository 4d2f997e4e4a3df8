// The scheduler's system-request step: the request-interrupted event, then the
// pending request carried out.
#pragma once

#include "persist/persist.h"
#include "vm/vm.h"

namespace tovrel {

// 2 when a saved game is to be loaded, else 0.
int run_system_request_step(Vm& vm, Persist& p);

} // namespace tovrel
