/*
 * Walks a folder tree and hands the files that pass the name filters to a visitor. scan calls
 * itself for subfolders, and one set of device and inode pairs is shared by the whole walk, so a
 * link back to a parent folder cannot make it loop.
 */
#include "storage/resource_scan.h"

#include "base/sjis.h"

#include <array>
#include <set>
#include <sys/stat.h>

namespace tovrel {

bool is_skipped_extension(std::string_view name) {
    static constexpr std::array<std::string_view, 13> kSkipped = {
        ".lnk", ".exe", ".com", ".dll", ".log", ".sue", ".vix",
        ".mdb", ".tvs", ".tvh", ".db",  ".txt", ".bat"};
    // Only the part from the last dot counts: "a.txt.ogg" is kept, "a.ogg.TXT" is skipped, and a
    // name without a dot is kept.
    size_t dot = sjis::rfind_byte(name, '.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string_view ext = name.substr(dot);
    for (std::string_view skipped : kSkipped) {
        if (sjis::equals_nocase(ext, skipped)) {
            return true;
        }
    }
    return false;
}

bool is_skipped_subfolder(std::string_view name) {
    // "." is never a trail byte, so a final "." is a character of its own.
    return (!name.empty() && name.back() == '.') || sjis::equals_nocase(name, "debuginfo") ||
           sjis::equals_nocase(name, "mdb") || sjis::find(name, "backup") != std::string_view::npos;
}

namespace {

using Visited = std::set<std::pair<dev_t, ino_t>>;

void scan(const std::filesystem::path& folder, const ScanVisitor& visit, Visited& visited) {
    struct stat st {};
    // stat follows links, so a linked folder has the same pair as its target. A folder that cannot
    // be read by stat is passed over as well.
    if (stat(folder.c_str(), &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) {
        return; // a folder reached again through a link
    }
    for (const FolderItem& item : list_folder(folder)) {
        if (item.host_name.front() == '.') {
            continue;
        }
        if (item.is_folder) {
            if (!is_skipped_subfolder(item.name)) {
                scan(folder / item.host_name, visit, visited);
            }
        } else if (item.is_file && !is_skipped_extension(item.name)) {
            visit(folder, item);
        }
    }
}

} // namespace

void scan_resource_folder(const std::filesystem::path& folder, const ScanVisitor& visit) {
    Visited visited;
    scan(folder, visit, visited);
}

} // namespace tovrel
