// Game names meet the host file system here: names are Shift-JIS with "\" as
// the folder separator and match without regard to case; host names are UTF-8
// (or raw bytes when they are not).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) {
            std::fclose(f);
        }
    }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file; "t" in the mode (text reading) has no meaning here and
// is dropped, so readers of text see line ends as CR LF when the file has them.
// Directories and other special files are refused.
FileHandle open_host_file(const std::filesystem::path& path, const char* mode);

uint64_t open_file_length(std::FILE* file);
// Last write time in 100-nanosecond units.
uint64_t open_file_time(std::FILE* file);

struct FolderItem {
    std::string host_name; // as on disk
    std::string name;      // Shift-JIS
    bool is_folder = false;
    bool is_file = false;
};

// The entries of a folder without "." and "..", in a fixed order (by name,
// letters folded); a symbolic link counts as what it points to.
std::vector<FolderItem> list_folder(const std::filesystem::path& folder);

// The host name of a Shift-JIS file name, and back.
std::string sjis_name_of(const std::filesystem::path& host_name);
std::filesystem::path host_name_of(std::string_view sjis_name);

// Finds one entry of a folder by Shift-JIS name, without regard to case. A name
// with "/" (so also a root) or one of "." and ".." finds nothing.
std::optional<std::filesystem::path> find_in_folder(const std::filesystem::path& folder,
                                                    std::string_view name, bool want_folder);

// Finds a relative game path ("sub\file.png") below a folder. Empty, "." and ".."
// parts and drive or root prefixes are refused, so a name never leaves the folder.
std::optional<std::filesystem::path> find_below(const std::filesystem::path& folder,
                                                std::string_view relative_name);
// The same, each part found by find (find_in_folder's arguments).
using FolderFinder = std::function<std::optional<std::filesystem::path>(
    const std::filesystem::path& folder, std::string_view name, bool want_folder)>;
std::optional<std::filesystem::path> find_below(const std::filesystem::path& folder,
                                                std::string_view relative_name,
                                                const FolderFinder& find);
// Whether a host file name is the Shift-JIS name, letter case aside.
bool host_name_matches(std::string_view host_name, std::string_view sjis_name);

// Flushes, syncs and closes a file written by us; false when any step failed.
bool close_synced(FileHandle& file);

// Copies an open file's bytes through a temporary file, synced, that is stamped
// with the given write time (100 ns units) and renamed into place.
bool copy_file_atomic(std::FILE* from, uint64_t write_time, const std::filesystem::path& to);

} // namespace tovrel
