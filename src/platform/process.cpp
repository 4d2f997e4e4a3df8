#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrel {
namespace {

// In the program's process: only async-signal-safe work until exec.
[[noreturn]] void exec_child(char* const* args, const char* folder, int report_fd) {
    // The program gets the standard descriptors only; the report pipe closes
    // on a successful exec.
    if (report_fd > 3) {
        close_range(3, static_cast<unsigned>(report_fd) - 1, 0);
    }
    close_range(static_cast<unsigned>(report_fd) + 1, ~0U, 0);
    if (folder && chdir(folder) != 0) {
        int e = errno;
        (void)!write(report_fd, &e, sizeof e);
        _exit(127);
    }
    execvp(args[0], args);
    int e = errno;
    (void)!write(report_fd, &e, sizeof e);
    _exit(127);
}

std::vector<char*> argument_vector(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

// What the child wrote before its exec failed; 0 bytes when the exec worked.
ssize_t read_report(int fd) {
    int child_errno = 0;
    ssize_t got;
    while ((got = read(fd, &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
    }
    close(fd);
    return got;
}

} // namespace

bool spawn_detached(const std::vector<std::string>& argv, const std::string& folder) {
    if (argv.empty() || argv[0].empty()) {
        return false;
    }
    std::vector<char*> args = argument_vector(argv);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    // Two forks: the middle process ends at once, so the program is nobody's
    // child to reap and leaves no zombie behind.
    pid_t middle = fork();
    if (middle < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (middle == 0) {
        close(fds[0]);
        setsid();
        pid_t program = fork();
        if (program == 0) {
            exec_child(args.data(), folder.empty() ? nullptr : folder.c_str(), fds[1]);
        }
        _exit(program < 0 ? 127 : 0);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    ssize_t got = read_report(fds[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

pid_t spawn_child(const std::vector<std::string>& argv, const std::string& folder) {
    if (argv.empty() || argv[0].empty()) {
        return -1;
    }
    std::vector<char*> args = argument_vector(argv);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        exec_child(args.data(), folder.empty() ? nullptr : folder.c_str(), fds[1]);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return -1;
    }
    if (read_report(fds[0]) != 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return child;
}

bool child_ended(pid_t pid, int& status) {
    int raw = 0;
    pid_t got;
    while ((got = waitpid(pid, &raw, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0) {
        return false;
    }
    status = got == pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

} // namespace tovrel
