/*
 * Builds a throwaway game folder and runs programs on it as child processes. Sources pass through
 * the assembler and the archiver, which run in the test's own environment, while the programs
 * under test get the edited copy in env_. The run methods go through spawn(), which sends output
 * to numbered files, and finish(), which waits, enforces the limit and reads those files back. A
 * child from start() is not waited for, so its caller has to end it with kill_hard().
 */
#include "game_runner.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tovrel::test {
namespace fs = std::filesystem;

// game_ and work_ are built from dir_, which therefore has to be declared before them.
GameRunner::GameRunner() : game_(dir_ / "game"), work_(dir_ / "work") {
    fs::create_directories(game_);
    fs::create_directories(work_ / "config");
    fs::create_directories(work_ / "run");
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        // Drops the inherited values, as a second entry of the same name could hide the ones added
        // below.
        if (!entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
            !entry.starts_with("XDG_STATE_HOME=")) {
            env_.emplace_back(entry);
        }
    }
    env_.push_back("XDG_CONFIG_HOME=" + (work_ / "config").string());
    env_.push_back("XDG_RUNTIME_DIR=" + (work_ / "run").string());
    env_.push_back("XDG_STATE_HOME=" + (work_ / "state").string());
}

void GameRunner::set_env(const std::string& name, const std::string& value) {
    // The equals sign belongs to the match, so setting DISPLAY leaves a variable such as DISPLAY_X
    // alone.
    std::erase_if(env_, [&](const std::string& e) { return e.starts_with(name + "="); });
    env_.push_back(name + "=" + value);
}

void GameRunner::write(const std::string& relative, const std::string& bytes) {
    write_file(game_ / relative, bytes);
}

// The source stays in work_, so the game folder receives only the assembled file. A failed ASSERT
// returns from this method alone; the calling test carries on.
void GameRunner::script(const std::string& name, const std::string& source) {
    fs::path src = work_ / (name + ".tvs");
    write_file(src, source);
    fs::create_directories(game_ / "scenario");
    RunResult r;
    pid_t pid = 0;
    std::vector<std::string> args = {TOVREL_ASM, "build", src.string(), "-o",
                                     (game_ / "scenario" / (name + ".tvo")).string()};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, TOVREL_ASM, nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << source;
}

void GameRunner::pack(const std::string& folder) {
    std::vector<std::string> args = {TOVREL_ARC, "pack", (game_ / (folder + ".arc")).string(),
                                     (game_ / folder).string()};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TOVREL_ARC, nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Reached only when the archiver succeeded. A folder left beside its archive would keep the
    // game in debug mode.
    fs::remove_all(game_ / folder);
}

// Follows the XDG_CONFIG_HOME set by the constructor: E2E and GAME give
// config/tovrel/E2E/GAME.ini.
fs::path GameRunner::settings_file(const std::string& company, const std::string& game) const {
    return work_ / "config" / "tovrel" / company / (game + ".ini");
}

pid_t GameRunner::spawn(const std::vector<std::string>& args, const fs::path& out,
                        const fs::path& err, const std::string& program, const fs::path& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: a child with much to say can't block on a full pipe while finish()
    // only polls for its end.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!input.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    }
    // File actions run in the order they were added, so the paths above are opened before the
    // folder changes.
    if (!folder_.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    }
    std::vector<std::string> storage = {program};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = env_;
    std::vector<char*> envp;
    for (std::string& s : env) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    // After a failure the value left in pid is unspecified, hence the explicit -1 that finish()
    // tests for.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

RunResult GameRunner::run(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    // A new number for every run keeps the output of a program from start() apart from that of
    // later runs.
    int n = ++runs_;
    fs::path out = work_ / ("out" + std::to_string(n));
    fs::path err = work_ / ("err" + std::to_string(n));
    return finish(spawn(args, out, err), out, err, limit);
}

RunResult GameRunner::run_program(const std::string& program, const std::vector<std::string>& args,
                                  const fs::path& input) {
    int n = ++runs_;
    fs::path out = work_ / ("out" + std::to_string(n));
    fs::path err = work_ / ("err" + std::to_string(n));
    return finish(spawn(args, out, err, program, input), out, err, std::chrono::seconds(30));
}

RunResult GameRunner::run_in(const fs::path& folder, const std::vector<std::string>& args) {
    // spawn() reads folder_, so it is set for this one run and cleared for the next.
    folder_ = folder;
    RunResult r = run(args);
    folder_.clear();
    return r;
}

RunResult GameRunner::finish(pid_t pid, const fs::path& out, const fs::path& err,
                             std::chrono::milliseconds limit) {
    RunResult result;
    // Has to come before the wait, because waitpid with -1 would take any child of the test
    // process.
    if (pid < 0) {
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG gives 0 while the child still runs, so the loop can watch the deadline between
    // looks.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Kills and reaps the child; the result keeps status -1 and empty output.
            kill_hard(pid);
            ADD_FAILURE() << "tovrel did not end in time";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out);
    result.err = read_file(err);
    return result;
}

pid_t GameRunner::start(const std::vector<std::string>& args) {
    int n = ++runs_;
    return spawn(args, work_ / ("out" + std::to_string(n)), work_ / ("err" + std::to_string(n)));
}

bool GameRunner::wait_for_text(const fs::path& file, const std::string& text,
                               std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        // A file that does not exist yet counts as text not yet written, and the error code keeps
        // the check from throwing.
        if (fs::exists(file, ec) && read_file(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void GameRunner::kill_hard(pid_t pid) {
    // SIGKILL can't be caught, so the program gets no chance to tidy up. Waiting afterwards makes
    // sure it is gone on return and leaves no zombie.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace tovrel::test
