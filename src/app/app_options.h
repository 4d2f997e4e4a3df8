// The command line of tovrel.
#pragma once

#include "base/command_line.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

struct AppOptions {
    bool headless = false;
    bool allow_tools = false;
    uint64_t run_for_ms = 0;
    std::string input_file;
    std::string answers_file;
    std::string dialogs_file;
    std::string log_file; // "-": standard output
    std::vector<uint64_t> shot_at;
    std::string shot_dir;
    std::string audio_out;
    std::string game_dir; // empty: the current folder, then the executable's
};

extern const ProgramHelp kAppHelp;

// Checks the values; the message of the first bad one, or empty. "/DEBUG:PATH"
// is the debugger link's and passes through.
std::string app_options_of(const CommandLine& line, AppOptions& out);

} // namespace tovrel
