// Whole-game runs: a game folder assembled by our tools from sources, and the
// tovrel program run on it headless, with settings and locks kept in the
// test's own folders.
#pragma once

#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovrel::test {

struct RunResult {
    int status = -1; // exit status; -1 when killed or not ended in time
    std::string out;
    std::string err;
};

class GameRunner {
  public:
    GameRunner();

    // A loose game file: a folder group means debug mode.
    void write(const std::string& relative, const std::string& bytes);
    // Assembles the source into scenario/NAME.tvo (loose).
    void script(const std::string& name, const std::string& source);
    // Packs the folder below the game folder into FOLDER.arc and removes it.
    void pack(const std::string& folder);

    // Sets a variable of the environment tovrel runs in.
    void set_env(const std::string& name, const std::string& value);

    const std::filesystem::path& game() const { return game_; }
    std::filesystem::path log_path(const std::string& name = "run.log") const {
        return work_ / name;
    }
    // The settings store file of the game's REG_GLOBAL / REG_LOCAL.
    std::filesystem::path settings_file(const std::string& company, const std::string& game) const;

    // Runs tovrel with the arguments (GAME_DIR not added) until it ends.
    RunResult run(const std::vector<std::string>& args,
                  std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Another program, in the same environment, with standard input from a file.
    RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& input);
    // The same, started in the folder.
    RunResult run_in(const std::filesystem::path& folder, const std::vector<std::string>& args);
    // Starts tovrel and returns at once; its output goes to files of the test.
    pid_t start(const std::vector<std::string>& args);
    // Waits until the file holds the text; false after the limit.
    static bool wait_for_text(const std::filesystem::path& file, const std::string& text,
                              std::chrono::milliseconds limit = std::chrono::seconds(20));
    static void kill_hard(pid_t pid);

  private:
    pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& out,
                const std::filesystem::path& err, const std::string& program = TOVREL_BIN,
                const std::filesystem::path& input = {});
    RunResult finish(pid_t pid, const std::filesystem::path& out, const std::filesystem::path& err,
                     std::chrono::milliseconds limit);

    TempDir dir_;
    std::filesystem::path game_;
    std::filesystem::path work_;
    std::vector<std::string> env_;
    int runs_ = 0;
    std::filesystem::path folder_; // where tovrel starts; empty: here
};

} // namespace tovrel::test
