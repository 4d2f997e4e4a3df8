// The one way the runtime replaces a file: the new bytes go to a temporary
// file beside it, are synced, renamed over the old file, and the folder is
// synced, so a crash or a full disk leaves either the old or the new file.
// Reading is staged the same way: a whole file at once, checked against a
// limit before anything is allocated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovrel {

// The system calls the layer makes; tests replace them to fail the Nth one.
struct FileOps {
    std::function<ssize_t(int fd, const void* bytes, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char* from, const char* to)> rename;
};

// The real calls.
FileOps system_file_ops();

struct SafeWriteOptions {
    // The file being replaced stays beside the new one as NAME.bak.
    bool keep_backup = false;
    const FileOps* ops = nullptr; // null: the real calls
};

// Replaces path with bytes. On failure the old file is untouched, no
// temporary file is left and errno tells why.
bool write_file_safely(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                       const SafeWriteOptions& options = {});

// The temporary name write_file_safely uses for path.
std::filesystem::path temp_path_for(const std::filesystem::path& path);
std::filesystem::path backup_path_for(const std::filesystem::path& path);

// A regular file's bytes; nothing when it cannot be read or is longer than limit.
std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                    uint64_t limit);

// Moves a file that could not be parsed out of the way as NAME.corrupt (then
// NAME.corrupt1, ...), never over an earlier one; the new name, or nothing.
std::optional<std::filesystem::path> move_aside_as_corrupt(const std::filesystem::path& path);

} // namespace tovrel
