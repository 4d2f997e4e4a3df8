/*
 * Registers named resource groups, each backed by an archive or, when none opens, by a folder, and
 * unloads them again. Registration reads the group into a fresh object outside the lock, then
 * takes the lock again to replace or add it. An archive contributes its checked table and its open
 * file; a folder is scanned into an index of entries plus an order sorted by key. Group names are
 * compared without regard to letter case.
 */
#include "base/sjis.h"
#include "base/text_format.h"
#include "storage/archive_stream.h"
#include "storage/folder_listings.h"
#include "storage/name_hash.h"
#include "storage/resource_scan.h"
#include "storage/storage.h"

#include <algorithm>
#include <unordered_map>

namespace tovrel {
namespace fs = std::filesystem;
namespace {

// The callers hold storage.lock while they use the result, since a registration can overwrite the
// group it points to.
ArchiveSet* find_group(Storage& storage, std::string_view name) {
    for (auto& group : storage.groups) {
        if (sjis::equals_nocase(group->name, name)) {
            return group.get();
        }
    }
    return nullptr;
}

// The group stays in the list with its name and streaming flag, so registering it again fills the
// same object. Streams already open on the archive hold their own share of the file and keep it
// open.
void empty_group(ArchiveSet& group) {
    group.loaded = false;
    group.file.reset();
    group.table = ArchiveTable{};
    group.index = FolderIndex{};
}

// The group's archive that opens, in the base folder first, then in the game folder.
std::optional<fs::path> open_archive(Storage& storage, std::string_view name, FileHandle& file) {
    std::string archive = std::string(name) + ".arc";
    for (const fs::path* place :
         {storage.base_folder ? &*storage.base_folder : nullptr, &storage.game_folder}) {
        if (!place) {
            continue;
        }
        if (auto path = find_listed(storage, *place, archive, false)) {
            file = open_host_file(*path, "rb");
            if (file) {
                return path;
            }
        }
    }
    return std::nullopt;
}

std::optional<fs::path> find_folder(Storage& storage, std::string_view name) {
    if (storage.base_folder) {
        if (auto p = find_listed(storage, *storage.base_folder, name, true)) {
            return p;
        }
    }
    return find_listed(storage, storage.game_folder, name, true);
}

std::string folder_text(const fs::path& folder) {
    return sjis_name_of(folder) + "/";
}

void scan_into(Storage& storage, ArchiveSet& group) {
    FolderIndex& index = group.index;
    std::unordered_map<uint32_t, uint32_t> first_folder;
    scan_resource_folder(group.path, [&](const fs::path& folder, const FolderItem& file) {
        if (index.folders.empty() || index.folders.back() != folder) {
            index.folders.push_back(folder);
        }
        auto folder_id = static_cast<uint32_t>(index.folders.size() - 1);
        uint32_t key = resource_key(file.name);
        // emplace leaves an existing key alone, so a later duplicate is reported against the first
        // folder that had it. The duplicate is still added to the entries below.
        auto [earlier, fresh] = first_folder.emplace(key, folder_id);
        if (!fresh) {
            show_retry(storage.boxes,
                       sjis_format("ファイル[ %s ]が[ %s ]と[ %s ]に存在します", file.name.c_str(),
                                   folder_text(index.folders[earlier->second]).c_str(),
                                   folder_text(folder).c_str()));
        }
        index.entries.push_back({key, folder_id, file.host_name});
        if (storage.pump) {
            storage.pump();
        }
    });
    index.by_key.resize(index.entries.size());
    for (uint32_t i = 0; i < index.by_key.size(); ++i) {
        index.by_key[i] = i;
    }
    // The sort is stable so that equal keys stay in scan order: entries with keys 7, 3, 7 give the
    // order 1, 0, 2.
    std::stable_sort(index.by_key.begin(), index.by_key.end(), [&](uint32_t a, uint32_t b) {
        return index.entries[a].key < index.entries[b].key;
    });
}

// Reads a group's archive table or scans its folder into group.
int read_group(Storage& storage, ArchiveSet& group) {
    FileHandle file;
    if (auto archive = open_archive(storage, group.name, file)) {
        if (read_archive_table(file.get(), group.table) != ArchiveError::None) {
            fail_fatal(storage.boxes,
                       sjis_format("ファイル[%s]が破損しています。再インストールしてください",
                                   group.name.c_str()),
                       -1);
        }
        group.path = *archive;
        // The handle the table was read from is the one kept, so reads through it match the table
        // even if the path is replaced later.
        group.file = share_file(std::move(file));
        group.kind = GroupKind::Archive;
        group.loaded = true;
        return 1;
    }
    auto folder = find_folder(storage, group.name);
    if (!folder) {
        return -1;
    }
    group.path = *folder;
    group.kind = GroupKind::Folder;
    group.loaded = true;
    scan_into(storage, group);
    return group.index.entries.empty() ? -1 : 0;
}

} // namespace

int register_group(Storage& storage, std::string_view name, bool streaming) {
    auto fresh = std::make_unique<ArchiveSet>();
    fresh->name = name;
    fresh->streaming = streaming;
    {
        std::lock_guard guard(storage.lock);
        if (ArchiveSet* existing = find_group(storage, name)) {
            // A loaded archive is not read again, while a folder group is scanned anew at each
            // call.
            if (existing->kind == GroupKind::Archive && existing->loaded) {
                return 1;
            }
            fresh->name = existing->name;
            fresh->streaming = existing->streaming;
        }
    }
    // Read without the lock: a scan pumps messages and may wait for the player,
    // and the audio thread keeps using the groups meanwhile. The result replaces
    // the group's contents in one step.
    int result = read_group(storage, *fresh);
    std::lock_guard guard(storage.lock);
    // The list may have changed while the lock was free, so the group is looked up again. A known
    // group takes over the result even when it is -1; an unknown one is added only if something
    // was found.
    if (ArchiveSet* existing = find_group(storage, name)) {
        *existing = std::move(*fresh);
        return result;
    }
    if (result != -1) {
        storage.groups.push_back(std::move(fresh));
    }
    return result;
}

void group_release(Storage& storage, std::string_view name) {
    std::lock_guard guard(storage.lock);
    if (ArchiveSet* group = find_group(storage, name)) {
        empty_group(*group);
    }
}

// The highest number comes first and the bare stem last: "bgm" gives "bgm12" down to "bgm1", then
// "bgm".
std::vector<std::string> group_family(std::string_view stem) {
    std::vector<std::string> names;
    for (int n = 12; n >= 1; --n) {
        names.push_back(std::string(stem) + std::to_string(n));
    }
    names.emplace_back(stem);
    return names;
}

} // namespace tovrel
