// Resource groups and the lookup of every game file by its bare name. Groups
// are archives ("data.arc") or, when no archive exists, folders scanned once;
// they are searched in the order they were registered.
#pragma once

#include "platform/message_boxes.h"
#include "storage/archive.h"
#include "storage/host_files.h"
#include "storage/scramble.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

enum class GroupKind { Folder = 0, Archive = 1 };

struct FolderEntry {
    uint32_t key;
    uint32_t folder;       // index into FolderIndex::folders
    std::string host_name; // the file's name on disk
};

struct FolderIndex {
    std::vector<std::filesystem::path> folders; // one per scanned folder
    std::vector<FolderEntry> entries;           // in scan order
    // Entry positions ordered by key, equal keys in scan order.
    std::vector<uint32_t> by_key;
};

struct ArchiveSet {
    std::string name; // Shift-JIS, as registered
    std::filesystem::path path;
    GroupKind kind = GroupKind::Folder;
    bool streaming = false;
    bool loaded = false; // has its table or index
    ArchiveTable table;
    std::shared_ptr<std::FILE> file; // the archive, open while the group has its table
    FolderIndex index;
};

// A folder's entries as last listed, and its modification time then.
struct ListedFolder {
    int64_t modified_ns = -1;
    std::vector<FolderItem> items;
};

struct Storage {
    Storage(MessageBoxes& b, std::filesystem::path game) : boxes(b), game_folder(std::move(game)) {}

    MessageBoxes& boxes;
    // Where the game's groups are looked for (the process's current folder).
    std::filesystem::path game_folder;
    // The cache folder: archives are looked for here first, and loose files in
    // it override every group.
    std::optional<std::filesystem::path> base_folder;
    // Set after an abnormal end: cached archive copies are deleted before use.
    bool discard_cache = false;
    // Keeps the window responsive during long folder scans.
    std::function<void()> pump;
    PictureKey picture_key;

    std::vector<std::unique_ptr<ArchiveSet>> groups; // registration order
    // The folders searched by name (folder_listings.h).
    std::map<std::filesystem::path, ListedFolder> listed_folders;
    // Guards groups and lookups: the audio streaming thread opens files too.
    std::recursive_mutex lock;
};

// 1 archive, 0 folder with at least one file, -1 neither (nothing is added).
// A damaged archive shows its box and ends the program with exit code -1.
int register_group(Storage& storage, std::string_view name, bool streaming);
// Drops the table or index; the group stays in the list.
void group_release(Storage& storage, std::string_view name);
// The names of a group family in registration order: "data12" ... "data1", "data".
std::vector<std::string> group_family(std::string_view stem);

bool resource_exists(Storage& storage, std::string_view name);
// A stream at the first byte of the resource; for an archived resource, a
// stream over the archive itself (its own position in the archive file kept
// open by the group; it has no descriptor). Null when not found.
FileHandle open_resource(Storage& storage, std::string_view name, const char* mode);
// As open_resource, but a failure asks Retry or Cancel; Cancel ends the program.
FileHandle Ffopen(Storage& storage, std::string_view name, const char* mode);
// The entry's size or the loose file's length; 0 when not found.
uint64_t resource_size(Storage& storage, std::string_view name);
// The loose file's last write time in 100 ns units; 0 when only archived or absent.
uint64_t resource_file_time(Storage& storage, std::string_view name);

// Where the resource lives on disk: the loose file, or the archive holding it.
std::optional<std::filesystem::path> resource_host_path(Storage& storage, std::string_view name);

// Brings the cache folder's copy of the group's archive up to date.
void refresh_cached_archive(Storage& storage, std::string_view group_name);

} // namespace tovrel
