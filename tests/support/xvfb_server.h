// A private X server for tests of the desktop backend: Xvfb on a display of
// its own, ended with the object.
#pragma once

#include <string>
#include <sys/types.h>

namespace tovrel::test {

// An Xvfb server of our own, ended when the object ends.
class XvfbServer {
  public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // False where Xvfb is not installed or does not start.
    bool start();
    ~XvfbServer();
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace tovrel::test
