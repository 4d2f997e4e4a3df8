// Running a helper program of the desktop to its end, from an argument vector,
// never through a shell.
#pragma once

#include <string>
#include <vector>

namespace tovrel {

// Runs argv[0] (searched in PATH) with no input, its output discarded and only
// descriptors 0-2 open; a program still running after timeout_ms is killed.
// The exit status; -1 when it could not be started or did not end by itself.
int run_program_and_wait(const std::vector<std::string>& argv, int timeout_ms);

} // namespace tovrel
