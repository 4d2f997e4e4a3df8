// Env values that make no sense for their key (a window of width 0, a frame
// rate above what the scheduler allows) are replaced once after reading, and
// each replacement is described for the log.
#pragma once

#include "shell/env_settings.h"

#include <string>
#include <vector>

namespace tovrel {

// "tovrel.env: KEY VALUE is outside MIN to MAX; USED is used instead" per
// replaced value, in the order of the keys.
std::vector<std::string> keep_env_in_range(EnvSettings& env);

} // namespace tovrel
