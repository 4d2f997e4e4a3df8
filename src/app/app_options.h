// The command line of tovrel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool allow_tools = false;
    uint64_t run_for_ms = 0;
    std::string input_file;
    std::string answers_file;
    std::string log_file;
    std::vector<uint64_t> shot_at;
    std::string shot_dir;
    std::string audio_out;
    std::string game_dir; // empty: the current folder, then the executable's
    std::string error;    // the refused argument, when there is one
};

// "/DEBUG:PATH" is the debugger link's and passes through.
AppOptions parse_app_options(int argc, char** argv);

extern const char* const kAppUsage;

} // namespace tovrel
