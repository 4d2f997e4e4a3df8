// Starting other programs from an argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace tovrel {

// Starts argv[0] (searched in PATH) in folder (the current one when empty) as a
// process of its own that nobody waits for. False when it could not be started.
bool spawn_detached(const std::vector<std::string>& argv, const std::string& folder);

} // namespace tovrel
