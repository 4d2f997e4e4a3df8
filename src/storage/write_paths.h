// Where a game may write: names it gives are resolved below its own folder,
// and the temporary files of atomic writes are made without following links.
#pragma once

#include "storage/host_files.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tovrel {

// The host path for writing a game name ("sub\out.txt", "/" also separates)
// below folder. Empty and "." parts are dropped and ".." steps up. Nothing
// for a name with a drive or root prefix, one that names the folder itself or
// climbs above it, or one that leaves the folder through a symbolic link.
std::optional<std::filesystem::path> path_for_writing(const std::filesystem::path& folder,
                                                      std::string_view sjis_name);

// Creates temp afresh for writing: a file or link already there is removed
// first, so the bytes never land where a planted link points.
FileHandle create_temp_file(const std::filesystem::path& temp, const char* mode);

// Opens a log file for appending, made when missing; never through a link.
FileHandle open_log_for_append(const std::filesystem::path& path);

} // namespace tovrel
