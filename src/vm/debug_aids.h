// What the reporter, the editor and compiler launch and the watch list work
// from: the debug switches that start-up reads from the settings, and their state.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct StringRecord;
struct ScriptThread;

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
    // The player let this game start its editor and compiler; otherwise their
    // command lines only go to the log, since a game folder may choose them.
    bool tools_allowed = false;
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
    // Keeps the window alive while a debugger holds the program.
    std::function<void()> pump;
    // Ends the program the way the window's quit command does.
    std::function<void()> quit;
    // Sees every debug-log entry (Shift-JIS), in product mode too.
    std::function<void(std::string_view sjis_text)> log_line;
};

struct BreakPoint {
    uint32_t object; // NameHash of the script object's name
    int32_t line;
    friend bool operator==(const BreakPoint&, const BreakPoint&) = default;
};

inline constexpr size_t kMaxBreakPoints = 64;

enum class StepRequest { None, Into, Over, Out };

// The link to an external debugger (docs/debugger.md).
struct DebuggerLink {
    DebuggerLink() = default;
    DebuggerLink(const DebuggerLink&) = delete;
    DebuggerLink& operator=(const DebuggerLink&) = delete;
    ~DebuggerLink();

    int fd = -1; // none when negative
    bool resumed = false;
    bool stopped = false;
    bool pause_requested = false;
    StepRequest step = StepRequest::None;
    size_t step_depth = 0;
    int32_t thread_filter = -1; // -1: any thread
    std::vector<BreakPoint> breaks;
    // Strings whose value records went out, held until the program resumes, so
    // that their handles stay valid.
    std::vector<StringRecord*> handed_strings;
    // The thread that stopped, for the variable and local commands.
    ScriptThread* stopped_thread = nullptr;
    uint32_t lines_since_poll = 0;
    // How long attaching waits before it asks whether to wait longer.
    int answer_timeout_ms = 10000;
};

struct DebugAids {
    DebugSettings settings;
    DebugHooks hooks;
    uint64_t last_watch_ms = 0;
    bool watch_refreshed = false;
    DebuggerLink debugger;
};

} // namespace tovrel
