// The archive tool keeps each entry's name between the table and the data, so
// that extraction restores the files; the lookup never reads it. The header's
// first reserved word holds its offset, the second its length. Layout: "TNL1",
// u32 count, then per entry in table order a u16 length and the Shift-JIS path
// relative to the packed folder, "\" between folders.
#pragma once

#include "storage/archive.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tovrel {

inline constexpr char kNameListMagic[5] = "TNL1";

std::string encode_name_list(const std::vector<std::string>& names);

// The names in table order; empty when the archive has no valid list.
std::vector<std::string> read_name_list(std::FILE* archive, const ArchiveTable& table);

} // namespace tovrel
