/*
 * Keeps a second copy of a game from running by holding an flock on a file whose name comes from
 * the user id and the title. acquire picks the folder, builds the name, opens the file and tries
 * the lock without waiting. The open descriptor is the lock: it lasts until the destructor, a
 * later successful acquire or the end of the process. The file itself is left behind, which does
 * no harm since only the lock counts.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tovrel {
namespace {

// File names stay well below the usual 255-byte limit.
constexpr size_t kMaxTitleBytes = 120;

// The environment's folder is used only if it is an absolute path to an existing directory; the
// error_code overload keeps a failed check from throwing.
std::filesystem::path lock_folder_or_default(const std::filesystem::path& folder) {
    if (!folder.empty()) {
        return folder;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime, ec)) {
        return runtime;
    }
    return "/tmp";
}

uint64_t fnv1a(std::string_view text) {
    uint64_t h = 14695981039346656037u;
    for (char c : text) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    return h;
}

} // namespace

// Escapes bytes that cannot stand in a file name, so "a/b" becomes "a%2Fb". "%" is escaped too,
// which keeps a title that really contains "%2F" apart, as "%252F".
std::string instance_lock_file_name(std::string_view title) {
    std::string escaped;
    for (size_t i = 0; i < title.size(); ++i) {
        auto c = static_cast<unsigned char>(title[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '%' || (i == 0 && c == '.')) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    if (escaped.size() > kMaxTitleBytes) {
        size_t cut = kMaxTitleBytes;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
        // character's first byte.
        while (cut > 0 && (static_cast<unsigned char>(escaped[cut]) & 0xC0) == 0x80) {
            --cut; // not inside a UTF-8 character
        }
        char hash[24];
        // The hash covers the whole original title, so long titles that differ only after the cut
        // still get different names.
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(fnv1a(title)));
        escaped = escaped.substr(0, cut) + hash;
    }
    return "tovrel-" + std::to_string(::getuid()) + "-" + escaped + ".lock";
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The old lock is dropped only after the new one is held, so a failed call leaves it in place.
// Asking again for the title already held gives AlreadyRunning, since flock treats a second open
// as another holder. O_CLOEXEC keeps started programs from inheriting the descriptor and holding
// the lock after the game ends.
InstanceLockResult InstanceLock::acquire(const std::filesystem::path& folder,
                                         std::string_view title) {
    std::filesystem::path path = lock_folder_or_default(folder) / instance_lock_file_name(title);
    // No symbolic links: /tmp is shared with every other user.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return InstanceLockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? InstanceLockResult::AlreadyRunning : InstanceLockResult::Failed;
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    return InstanceLockResult::Acquired;
}

} // namespace tovrel
