/*
 * Starts a program with posix_spawnp and polls it until it ends or its time is used up.
 * run_program_and_wait prepares the arguments and descriptors, then hands the pid to
 * wait_for_exit, which blocks the calling thread. A start failure, a timeout and death by a signal
 * all come back as -1.
 */
#include "platform/program_wait.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace tovrel {
namespace {

bool wait_for_exit(pid_t pid, int timeout_ms, int& status) {
    const timespec pause = {0, 10'000'000};
    // waited adds up the nominal pauses, not a clock, so the limit is approximate: with 25 the
    // checks run at 0, 10, 20 and 30, and the last one kills.
    for (int waited = 0;; waited += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return true;
        }
        if (r < 0 && errno != EINTR) {
            return false;
        }
        if (waited >= timeout_ms) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            return false;
        }
        nanosleep(&pause, nullptr);
    }
}

} // namespace

int run_program_and_wait(const std::vector<std::string>& argv, int timeout_ms) {
    if (argv.empty() || argv[0].empty()) {
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return -1;
    }
    int status = 0;
    if (!wait_for_exit(pid, timeout_ms, status) || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace tovrel
