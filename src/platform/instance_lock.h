// The per-game single-instance lock: an flock on a file named after the game's
// title, so that it goes away with the process however that ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovrel {

enum class InstanceLockResult { Acquired, AlreadyRunning, Failed };

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // folder empty: $XDG_RUNTIME_DIR, else /tmp. A lock held before is given
    // up when the new one is had.
    InstanceLockResult acquire(const std::filesystem::path& folder, std::string_view title);
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The lock file's name for a title (UTF-8): one file name, whatever the title
// holds, distinct per user.
std::string instance_lock_file_name(std::string_view title);

} // namespace tovrel
