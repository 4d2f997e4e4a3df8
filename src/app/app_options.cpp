/*
 * Turns a parsed command line into an AppOptions and holds the option table and help text that the
 * parser works from. app_options_of copies flags and texts first, then checks the numbers, the
 * options that depend on each other and the operands. It stops at the first bad one and returns
 * its message, so the fields may be half filled when the result is not empty.
 */
#include "app/app_options.h"

#include <charconv>
#include <string_view>

namespace tovrel {
namespace {

// The names here must match the strings that app_options_of asks for. A null third field marks a
// flag, which takes no value.
constexpr OptionSpec kOptions[] = {
    {"headless", 0, nullptr, "no window: virtual clock, scripted input and answers"},
    {"run-for", 0, "MS", "end cleanly after MS milliseconds of clock time (status 0)"},
    {"input", 0, "FILE", "timed input, one event a line (docs/headless.md)"},
    {"answers", 0, "FILE", "answers for message boxes and input dialogs, one a line"},
    {"dialogs", 0, "FILE", "choices of the slot chooser and file dialogs, one a line"},
    {"log", 0, "FILE",
     "append every debug-log line, script error and message box to\n"
     "                          FILE (- for standard output)"},
    {"shot-at", 0, "MS[,MS...]",
     "screenshots (PNG) of the window at these clock times,\n"
     "                          as shot-MS.png in the --shot-dir"},
    {"shot-dir", 0, "DIR", "the folder of the screenshots (made when missing)"},
    {"audio-out", 0, "FILE.wav",
     "everything mixed (44100 Hz, 16-bit, stereo), from clock\n"
     "                          time 0 on (with --headless)"},
    {"allow-tools", 0, nullptr,
     "let this game start its editor and compiler in debug\n"
     "                          mode (docs/debugger.md)"},
};

bool parse_ms(std::string_view text, uint64_t& out) {
    if (text.empty()) {
        return false;
    }
    // from_chars takes neither a sign nor leading blanks for an unsigned type, and it reports
    // overflow in ec. The end check refuses trailing text: "12x" stops at the x and fails.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "100,2500" gives 100 and then 2500. A trailing comma leaves an empty last part, which parse_ms
// refuses. Values read before a bad part stay in out.
bool parse_ms_list(std::string_view text, std::vector<uint64_t>& out) {
    while (true) {
        size_t comma = text.find(',');
        uint64_t ms = 0;
        if (!parse_ms(text.substr(0, comma), ms)) {
            return false;
        }
        out.push_back(ms);
        if (comma == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(comma + 1);
    }
}

} // namespace

const ProgramHelp kAppHelp = {
    "tovrel",
    "plays a visual-novel game folder",
    "usage: tovrel [options] [GAME_DIR]\n"
    "Runs the game in GAME_DIR; without it, in the current folder, else in the\n"
    "folder of the tovrel program.\n",
    nullptr,
    kOptions,
    "tovrel --headless --run-for 3000 --shot-at 2500 --shot-dir shots game",
    "An argument /DEBUG:SOCKET attaches the game to tovrel-dbg listening at SOCKET.\n"
    "The exit status is the game's exit code (-1 becomes 255); 2 for wrong arguments.\n",
};

std::string app_options_of(const CommandLine& line, AppOptions& o) {
    o.headless = line.has("headless");
    o.allow_tools = line.has("allow-tools");
    o.input_file = line.value("input");
    o.answers_file = line.value("answers");
    o.dialogs_file = line.value("dialogs");
    o.log_file = line.value("log");
    o.shot_dir = line.value("shot-dir");
    o.audio_out = line.value("audio-out");
    // Zero is refused, so a run_for_ms of 0 can only mean that the option was not given.
    if (line.has("run-for") && (!parse_ms(line.value("run-for"), o.run_for_ms) || !o.run_for_ms)) {
        return "--run-for needs a positive number of milliseconds";
    }
    if (line.has("shot-at") && !parse_ms_list(line.value("shot-at"), o.shot_at)) {
        return "--shot-at needs MS[,MS...]";
    }
    if (!o.shot_at.empty() && o.shot_dir.empty()) {
        return "--shot-at needs --shot-dir";
    }
    for (const std::string& word : line.operands) {
        // main reads this argument from argv itself, so here it must not be taken for the game
        // folder.
        if (word.starts_with("/DEBUG:")) {
            continue;
        }
        if (!o.game_dir.empty()) {
            return "unexpected argument " + word;
        }
        o.game_dir = word;
    }
    // has() tells an option given with an empty value from one that is absent, which leaves the
    // same empty string.
    if ((line.has("log") && o.log_file.empty()) || (line.has("shot-dir") && o.shot_dir.empty())) {
        return "an empty file or folder name";
    }
    return {};
}

} // namespace tovrel
