// tovrel: runs a game folder in a window, or headless for tests and scripts.
#include "app/app_options.h"
#include "base/cp932.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/user_folders.h"
#include "shell/run_game.h"
#include "vm/debugger_link.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

using namespace tovrel;

namespace {

// The C++ runtime's out-of-memory hook takes no argument, so the boxes it
// shows are the one thing reached through a process-wide pointer.
MessageBoxes* out_of_memory_boxes = nullptr;

// Installed by main as the new handler, which operator new calls when an allocation fails.
// out_of_memory_boxes must be set by then, as it is dereferenced unchecked.
void out_of_memory() {
    // With the handler removed, an allocation that fails while the message is shown throws
    // bad_alloc instead of coming back in here.
    std::set_new_handler(nullptr);
    fail_out_of_memory(*out_of_memory_boxes);
}

// Reads the whole file unchanged, line ends included. An empty file succeeds with an empty text;
// false means that the file could not be opened.
bool read_text(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A line of box answers goes to the boxes, any other line is the text of the
// next input dialog.
std::string load_answers(HeadlessPlatform& platform, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Files are read in binary, so a line ending in CR LF still carries its CR here.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        // A line counts as box answers only if all of it parses. Otherwise its text from the first
        // non-blank on is queued as one input, with trailing blanks kept.
        AnswerList answers = parse_answer_list(line);
        if (answers.error.empty()) {
            for (BoxAnswer a : answers.answers) {
                platform.queue_answer(a);
            }
        } else {
            platform.queue_input(line.substr(first));
        }
    }
    return "";
}

// Follows the Linux /proc link to the running program. If that fails the path is empty, and main
// still puts it in the list of game folders.
std::filesystem::path executable_folder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// For failures after the command line was accepted; main returns the result as its exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "tovrel: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ParsedCommandLine parsed = parse_command_line(kAppHelp, argc, argv);
    if (parsed.outcome != ParseOutcome::Run) {
        return finish_without_running(kAppHelp, parsed);
    }
    AppOptions o;
    if (std::string error = app_options_of(parsed.line, o); !error.empty()) {
        return usage_error(kAppHelp, error);
    }

    std::unique_ptr<Platform> platform;
    if (o.headless) {
        // The scripts and the audio capture are set up through the concrete type, before the move
        // into the Platform pointer hides it.
        auto headless = std::make_unique<HeadlessPlatform>(stderr);
        std::string text;
        if (!o.input_file.empty()) {
            if (!read_text(o.input_file, text)) {
                return fail("cannot read " + o.input_file);
            }
            if (std::string e = headless->load_input_script(text); !e.empty()) {
                return fail(o.input_file + ": " + e);
            }
        }
        if (!o.answers_file.empty()) {
            if (!read_text(o.answers_file, text)) {
                return fail("cannot read " + o.answers_file);
            }
            load_answers(*headless, text);
        }
        if (!o.dialogs_file.empty()) {
            if (!read_text(o.dialogs_file, text)) {
                return fail("cannot read " + o.dialogs_file);
            }
            if (std::string e = headless->load_dialog_script(text); !e.empty()) {
                return fail(o.dialogs_file + ": " + e);
            }
        }
        if (!o.audio_out.empty() && !headless->audio().capture_to(o.audio_out)) {
            return fail("cannot write " + o.audio_out);
        }
        platform = std::move(headless);
    } else {
        // The window platform has no use for these four options, so they are refused rather than
        // silently ignored.
        if (!o.input_file.empty() || !o.answers_file.empty() || !o.dialogs_file.empty() ||
            !o.audio_out.empty()) {
            return fail("--input, --answers, --dialogs and --audio-out need --headless");
        }
        std::string error;
        platform = SdlPlatform::create(error);
        if (!platform) {
            return fail("no display (" + error + "); try --headless");
        }
    }

    // The log is appended to, so that runs can share one.
    std::FILE* log = nullptr;
    if (o.log_file == "-") {
        log = stdout;
    } else if (!o.log_file.empty()) {
        log = std::fopen(o.log_file.c_str(), "a");
        if (!log) {
            return fail("cannot write " + o.log_file);
        }
    }
    std::error_code made;
    // create_directories also returns false when the folder already exists, so only a set error
    // code counts as failure.
    if (!o.shot_dir.empty() && !std::filesystem::create_directories(o.shot_dir, made) && made) {
        return fail("cannot make the folder " + o.shot_dir + ": " + made.message());
    }

    auto rt = std::make_unique<Runtime>(*platform);
    std::error_code ec;
    if (o.game_dir.empty()) {
        // Without a folder argument there are two candidates: the current folder, then the one
        // that holds the program.
        rt->options.game_folders = {std::filesystem::current_path(ec), executable_folder()};
    } else {
        // Made absolute now, while the current folder is still the one the user typed the path in.
        rt->options.game_folders = {std::filesystem::absolute(o.game_dir, ec)};
    }
    rt->options.settings_root = user_settings_folder();
    rt->options.state_root = user_state_folder();
    rt->options.debugger_socket = debugger_socket_argument(argc, argv);
    // The virtual clock goes with the headless platform; a game in a window runs without it.
    rt->options.virtual_clock = o.headless;
    rt->options.allow_tools = o.allow_tools;
    rt->options.run_for_ms = o.run_for_ms;
    rt->options.shot_at = o.shot_at;
    // The user may list the times in any order: 2500,100 becomes 100,2500.
    std::sort(rt->options.shot_at.begin(), rt->options.shot_at.end());
    // Start-up changes into the game folder; the screenshots stay where asked.
    rt->options.shot_dir = std::filesystem::absolute(o.shot_dir, ec);
    if (log) {
        // The lambda holds its own copy of the FILE pointer. Flushing after each line keeps what
        // was logged so far if the program ends abruptly.
        rt->options.log = [log](std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), log);
            std::fputc('\n', log);
            std::fflush(log);
        };
    }
    // The pointer must be set before the handler is installed, since a failed allocation may call
    // the handler from then on. It points into the Runtime, which lives until main ends.
    out_of_memory_boxes = &rt->boxes;
    std::set_new_handler(out_of_memory);
    run_game(*rt);
}
