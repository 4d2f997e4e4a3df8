#include "app/app_options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace tovrel {

const char* const kAppUsage =
    "usage: tovrel [options] [GAME_DIR]\n"
    "Runs the game in GAME_DIR; without it, in the current folder, else in the\n"
    "folder of the tovrel program.\n"
    "\n"
    "  --headless            no window: virtual clock, scripted input and answers\n"
    "  --run-for MS          end cleanly after MS milliseconds of clock time (status 0)\n"
    "  --input FILE          timed input, one event a line (docs/headless.md)\n"
    "  --answers FILE        answers for message boxes and input dialogs, one a line\n"
    "  --log FILE            every debug-log line, script error and message box\n"
    "  --shot-at MS[,MS...]  screenshots (PNG) of the window at these clock times\n"
    "                        into --shot-dir DIR as shot-MS.png\n"
    "  --shot-dir DIR\n"
    "  --audio-out FILE.wav  everything mixed (44100 Hz, 16-bit, stereo), from clock\n"
    "                        time 0 on (with --headless)\n"
    "  --allow-tools         let this game start its editor and compiler in debug\n"
    "                        mode (docs/debugger.md)\n"
    "  --help, --version\n"
    "\n"
    "The exit status is the game's exit code (-1 becomes 255).\n";

namespace {

bool parse_ms(std::string_view text, uint64_t& out) {
    if (text.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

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

AppOptions parse_app_options(int argc, char** argv) {
    AppOptions o;
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        std::string_view arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto take = [&](std::string& into) {
            if (!value) {
                o.error = std::string(arg) + " needs a value";
                return;
            }
            into = value;
            ++i;
        };
        if (arg == "--help") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--allow-tools") {
            o.allow_tools = true;
        } else if (arg == "--run-for") {
            if (!value || !parse_ms(value, o.run_for_ms) || o.run_for_ms == 0) {
                o.error = "--run-for needs a positive number of milliseconds";
            }
            ++i;
        } else if (arg == "--input") {
            take(o.input_file);
        } else if (arg == "--answers") {
            take(o.answers_file);
        } else if (arg == "--log") {
            take(o.log_file);
        } else if (arg == "--shot-at") {
            if (!value || !parse_ms_list(value, o.shot_at)) {
                o.error = "--shot-at needs MS[,MS...]";
            }
            ++i;
        } else if (arg == "--shot-dir") {
            take(o.shot_dir);
        } else if (arg == "--audio-out") {
            take(o.audio_out);
        } else if (arg.starts_with("/DEBUG:")) {
            continue;
        } else if (arg.starts_with("-") || !o.game_dir.empty()) {
            o.error = "unexpected argument " + std::string(arg);
        } else {
            o.game_dir = arg;
        }
    }
    if (o.error.empty() && !o.shot_at.empty() && o.shot_dir.empty()) {
        o.error = "--shot-at needs --shot-dir";
    }
    return o;
}

} // namespace tovrel
