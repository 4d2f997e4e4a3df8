/*
 * Confines written names to a folder and opens temporary and log files without following a link in
 * the final name. path_for_writing first settles the name as text, then compares link-free paths.
 * The two open functions take finished paths and return null on failure.
 */
#include "storage/write_paths.h"

#include "base/sjis.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovrel {
namespace fs = std::filesystem;

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Whether path is folder or lies below it, both already free of links.
bool lies_within(const fs::path& path, const fs::path& folder) {
    // Whole path components are compared, so "/game2" does not count as below "/game".
    auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

} // namespace

std::optional<fs::path> path_for_writing(const fs::path& folder, std::string_view sjis_name) {
    if (sjis_name.empty() || is_separator(sjis_name[0]) ||
        (sjis_name.size() >= 2 && sjis_name[1] == ':')) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop also runs at i == size, to flush the last part. Stepping by whole characters keeps
    // a trail byte of 0x5C from splitting a name. For "sub\..\out.txt", "sub" is pushed and
    // popped, leaving "out.txt".
    for (size_t i = 0; i <= sjis_name.size();) {
        if (i < sjis_name.size() && !is_separator(sjis_name[i])) {
            i += sjis::char_length(sjis_name, i);
            continue;
        }
        std::string_view part = sjis_name.substr(start, i - start);
        if (part == "..") {
            if (parts.empty()) {
                return std::nullopt;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(host_name_of(part).string());
        }
        start = ++i;
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    fs::path path = folder;
    for (const std::string& part : parts) {
        path /= part;
    }
    std::error_code ec;
    fs::path real_folder = fs::canonical(folder, ec);
    if (ec) {
        return std::nullopt;
    }
    // weakly_canonical accepts a path whose last parts do not exist yet, as for a new file. The
    // folder itself must exist.
    fs::path real_path = fs::weakly_canonical(path, ec);
    if (ec || real_path == real_folder || !lies_within(real_path, real_folder)) {
        return std::nullopt;
    }
    return path;
}

FileHandle create_temp_file(const fs::path& temp, const char* mode) {
    if (unlink(temp.c_str()) != 0 && errno != ENOENT) {
        return nullptr;
    }
    // O_EXCL makes the open fail if the name has reappeared since the unlink.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, mode);
    // The stream owns the descriptor only if fdopen succeeds, so a failure must close it here.
    if (!file) {
        close(fd);
    }
    return FileHandle(file);
}

FileHandle open_log_for_append(const fs::path& path) {
    // O_NOFOLLOW refuses a link as the last component only; links among the parent folders are
    // still followed.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "a");
    if (!file) {
        close(fd);
    }
    return FileHandle(file);
}

} // namespace tovrel
