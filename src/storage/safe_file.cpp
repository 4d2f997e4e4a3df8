/*
 * Replaces files by way of a temporary neighbour and reads whole files under a size limit.
 * write_file_safely fills and syncs the temporary, lets keep_backup preserve the old file if
 * asked, renames, and syncs the folder. keep_backup may call write_file_safely in turn, with the
 * backup option off, so the recursion stops at one level. errno is the failure report, so it is
 * saved around clean-up calls that could overwrite it.
 */
#include "storage/safe_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrel {
namespace fs = std::filesystem;

namespace {

bool write_all(const FileOps& ops, int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // One call may take only part of the bytes: if 4 of 10 are written, the next call starts
        // at offset 4 and asks for 6.
        ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write that returns 0 sets no errno, so the caller would otherwise see a stale
                // reason.
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename is durable only once the folder that holds the name is synced.
bool sync_folder(const FileOps& ops, const fs::path& folder) {
    // A bare name such as "save.dat" has an empty parent path, which stands for the current
    // folder.
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ops.fsync(fd) == 0;
    int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

// The old file's bytes kept as NAME.bak: a second name for the same file when
// the file system allows it, else a copy written the safe way.
bool keep_backup(const FileOps& ops, const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // With no old file there is nothing to keep, and that counts as success.
        return errno == ENOENT;
    }
    // lstat does not follow links, so a symbolic link gets no backup and the write still goes on.
    if (!S_ISREG(st.st_mode)) {
        return true;
    }
    fs::path bak = backup_path_for(path);
    fs::path staged = temp_path_for(bak);
    // A leftover staged name would make link fail with EEXIST.
    unlink(staged.c_str());
    // link cannot replace an existing backup but rename can, in one step. So "a.dat" is linked as
    // "a.dat.bak.tmp" and that is renamed to "a.dat.bak", while "a.dat" keeps its own name
    // throughout.
    if (link(path.c_str(), staged.c_str()) == 0) {
        if (ops.rename(staged.c_str(), bak.c_str()) == 0) {
            return true;
        }
        int saved = errno;
        unlink(staged.c_str());
        errno = saved;
        return false;
    }
    std::optional<std::vector<uint8_t>> old = read_whole_file(path, uint64_t{1} << 32);
    if (!old) {
        return false;
    }
    // The same ops are passed on, so replaced system calls apply to the backup copy too.
    SafeWriteOptions plain;
    plain.ops = &ops;
    return write_file_safely(bak, *old, plain);
}

} // namespace

FileOps system_file_ops() {
    FileOps ops;
    ops.write = [](int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); };
    ops.fsync = [](int fd) { return ::fsync(fd); };
    ops.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    return ops;
}

fs::path temp_path_for(const fs::path& path) {
    fs::path temp = path;
    temp += ".tmp";
    return temp;
}

fs::path backup_path_for(const fs::path& path) {
    fs::path bak = path;
    bak += ".bak";
    return bak;
}

bool write_file_safely(const fs::path& path, std::span<const uint8_t> bytes,
                       const SafeWriteOptions& options) {
    // Declared at function scope because ops may refer to it until the end.
    FileOps real;
    if (!options.ops) {
        real = system_file_ops();
    }
    const FileOps& ops = options.ops ? *options.ops : real;
    fs::path temp = temp_path_for(path);
    // A file or link left there is removed, so the bytes never land where a
    // planted link points.
    if (unlink(temp.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    // The data must be synced before the rename, or a crash could leave the final name on
    // incomplete contents.
    bool ok = write_all(ops, fd, bytes) && ops.fsync(fd) == 0;
    int saved = errno;
    // close stands on the left so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    // The backup waits until the new bytes are complete, and must come before the rename drops the
    // old file's name.
    if (ok && options.keep_backup) {
        ok = keep_backup(ops, path);
        saved = errno;
    }
    if (ok) {
        ok = ops.rename(temp.c_str(), path.c_str()) == 0;
        saved = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    if (!sync_folder(ops, path.parent_path())) {
        // The new file is in place; only its durability is in doubt.
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> read_whole_file(const fs::path& path, uint64_t limit) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    // The checks use the open descriptor, so the file that is measured is also the one that is
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
        close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    // If the file shrank after fstat, the unread tail of the buffer is cut off.
    bytes.resize(done);
    return bytes;
}

std::optional<fs::path> move_aside_as_corrupt(const fs::path& path) {
    for (int i = 0; i < 1000; ++i) {
        fs::path aside = path;
        aside += i == 0 ? std::string(".corrupt") : ".corrupt" + std::to_string(i);
        struct stat st {};
        // lstat also sees a link whose target is missing, so such a name counts as taken. The
        // names tried run from ".corrupt" and ".corrupt1" up to ".corrupt999".
        if (lstat(aside.c_str(), &st) == 0) {
            continue;
        }
        // link fails rather than replace an existing name.
        if (link(path.c_str(), aside.c_str()) == 0) {
            unlink(path.c_str());
            return aside;
        }
        // EEXIST means the name was taken after the check, so the next one is tried. Other errors
        // end the search.
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace tovrel
