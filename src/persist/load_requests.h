// What starts a load: the save is remembered and the scheduler returns 2, so
// that the main loop resets the run state and reads it.
#pragma once

#include "persist/persist.h"
#include "vm/vm.h"

#include <filesystem>

namespace tovrel {

// The effects of a chosen load before the scheduler returns: the just-loaded
// flag, saving and save points allowed, no request in progress, the set-aside
// text state freed, a playing movie stopped.
void begin_load(Vm& vm, Persist& p, const std::filesystem::path& path);

// The slot files for writing, with the last slot skipped once after a load.
void save_to_slot(Vm& vm, Persist& p, int32_t slot);

} // namespace tovrel
