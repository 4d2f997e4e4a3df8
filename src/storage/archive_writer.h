// Writes ".arc" archives: header, table sorted by key, the name list, then the
// data of each entry in table order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tovrel {

struct ArchiveSource {
    uint32_t key;
    std::string name; // Shift-JIS path for the name list
    std::filesystem::path file;
};

// Sources must have distinct keys; version 2 needs at least one. The archive appears at out only
// when it is complete. Returns an empty string or what went wrong.
std::string write_archive(const std::filesystem::path& out, int version,
                          std::vector<ArchiveSource> sources);

} // namespace tovrel
