// Which files of a folder tree belong to a resource group: the scan of folder
// groups and the archive packer select the same files in the same order.
#pragma once

#include "storage/host_files.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace tovrel {

// Extensions that are never resources (".lnk", ".exe", ".txt", ...).
bool is_skipped_extension(std::string_view name);
// "debuginfo", "mdb", names ending in "." and names containing "backup".
bool is_skipped_subfolder(std::string_view name);

using ScanVisitor =
    std::function<void(const std::filesystem::path& folder, const FolderItem& file)>;

// Visits every selected file, depth first in folder order. Hidden (dot) files
// and folders are left out.
void scan_resource_folder(const std::filesystem::path& folder, const ScanVisitor& visit);

} // namespace tovrel
