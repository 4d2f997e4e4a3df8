// Whole picture files and their first bytes through the resource lookup.
#pragma once

#include "storage/storage.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrel {

// A read that comes up short is tried again with the file opened anew, a few
// times; null when the resource does not exist or never reads whole.
std::optional<std::vector<uint8_t>> read_picture_resource(Storage& storage, std::string_view name);
// Up to limit bytes from the start of the resource (fewer for a short file).
std::optional<std::vector<uint8_t>> read_picture_prefix(Storage& storage, std::string_view name,
                                                        size_t limit);

} // namespace tovrel
