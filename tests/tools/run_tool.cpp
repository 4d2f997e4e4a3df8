/*
 * Starts a program, waits for it and returns its exit status with everything it printed. Both
 * streams go to files in a temporary folder, so a long output cannot block the child as a full
 * pipe would.
 */
#include "run_tool.h"

#include "support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tovrel::test {

ToolResult run_tool(const std::string& program, const std::vector<std::string>& args) {
    TempDir capture;
    std::string out_path = (capture / "out").string();
    std::string err_path = (capture / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);

    // argv points into these strings, so storage must not change once the pointers are taken.
    std::vector<std::string> storage = {program};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    ToolResult result;
    pid_t pid = 0;
    // The program is taken as a path, with no search through PATH. If it cannot be started, status
    // stays -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

} // namespace tovrel::test
