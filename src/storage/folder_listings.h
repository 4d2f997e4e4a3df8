// Folders that the lookup searches by name (the game folder, the cache folder,
// the folders of folder groups), each listed once and searched in memory. A
// name not found lists the folder again only when its modification time
// changed since, so a file added while the game runs is still found.
#pragma once

#include "storage/storage.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tovrel {

// As find_in_folder, from the folder's kept listing.
std::optional<std::filesystem::path> find_listed(Storage& storage,
                                                 const std::filesystem::path& folder,
                                                 std::string_view name, bool want_folder);
// As find_below, each part found as find_listed finds it.
std::optional<std::filesystem::path> find_listed_below(Storage& storage,
                                                       const std::filesystem::path& folder,
                                                       std::string_view relative_name);

} // namespace tovrel
