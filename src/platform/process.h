// Starting other programs from an argument vector, never through a shell.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tovrel {

// Starts argv[0] (searched in PATH) in folder (the current one when empty) as a
// process of its own that nobody waits for. False when it could not be started.
bool spawn_detached(const std::vector<std::string>& argv, const std::string& folder);

// The same as a child of this process, for child_ended to watch. Its process
// id, or -1 when it could not be started.
pid_t spawn_child(const std::vector<std::string>& argv, const std::string& folder);
// Whether the child has ended (it is reaped then); status is its exit status,
// -1 when a signal ended it.
bool child_ended(pid_t pid, int& status);

} // namespace tovrel
