/*
 * Runs a private Xvfb process and learns its display number through a pipe. start() finds the
 * program, spawns it with the write end of the pipe and blocks until a line or the end of the pipe
 * arrives. The destructor ends the process and waits for it, so that no zombie stays behind.
 */
#include "support/xvfb_server.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tovrel::test {

bool XvfbServer::start() {
    std::string binary;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        if (access((std::string(dir) + "/Xvfb").c_str(), X_OK) == 0) {
            binary = std::string(dir) + "/Xvfb";
            break;
        }
    }
    int fds[2];
    if (binary.empty() || pipe(fds) != 0) {
        return false;
    }
    // Xvfb picks a free display and writes its number to the pipe.
    std::string fd_text = std::to_string(fds[1]);
    // These pointers lead into binary and fd_text, which must live until the spawn is done.
    std::vector<const char*> args = {binary.c_str(), "-displayfd", fd_text.c_str(), "-screen", "0",
                                     "1024x768x24",  "-nolisten",  "tcp",           nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr,
                         const_cast<char* const*>(args.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write end. Otherwise the read loop would never see the end of the
    // pipe if Xvfb quit without writing a number.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        // A failed spawn leaves the pid unspecified, and -1 keeps the destructor from signalling
        // it.
        pid_ = -1;
        return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        // pid_ stays set here, so the destructor still ends the process.
        return false;
    }
    display_ = ":" + number;
    return true;
}
XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace tovrel::test
