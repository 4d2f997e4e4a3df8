// What the reporter, the editor and compiler launch and the watch list work
// from: the debug switches that start-up reads from the settings, and their state.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tovrel {

struct DebugSettings {
    bool debug_mode = false; // product mode otherwise
    bool auto_open_error_line = true;
    bool report_no_voice = false;
    bool report_no_pic = false;
    bool log_no_voice = true;
    bool log_no_pic = true;
    bool fast_voice_play = false;
    std::string watch_list; // variable names separated by blanks
    // Holds "%fn%" and "%line%"; empty or "none" when there is no editor.
    std::string editor;
    // The script compiler started for dropped source files (found in PATH).
    std::string compiler = "TovrelCompile";
    // Where "debugout.log" goes (the cache folder); the game folder when empty.
    std::filesystem::path log_folder;
};

struct DebugHooks {
    // Composes and presents a frame before a script's message box.
    std::function<void()> present_frame;
    // The debug status bar's text; null while there is no status bar.
    std::function<void(std::string_view sjis_text)> set_status_text;
    // The local time for the debug log; the system's when null.
    std::function<std::tm()> local_time;
};

struct DebugAids {
    DebugSettings settings;
    DebugHooks hooks;
    uint64_t last_watch_ms = 0;
    bool watch_refreshed = false;
};

} // namespace tovrel
