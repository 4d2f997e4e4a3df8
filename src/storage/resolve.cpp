/*
 * Turns a bare game file name into an open loose file or an archive entry. The public calls run
 * resolve under the storage lock, with a Query that says what the result is for, and then reduce
 * the Found to a handle, size, time or path. resolve tries the base folder and then the loaded
 * groups in registration order, except that audio names reach the base folder last. The Query
 * matters because it decides which groups may answer and whether an archive stream is opened.
 */
#include "base/sjis.h"
#include "base/text_format.h"
#include "storage/archive_stream.h"
#include "storage/folder_listings.h"
#include "storage/name_hash.h"
#include "storage/storage.h"

#include <algorithm>

namespace tovrel {
namespace fs = std::filesystem;
namespace {

enum class Query { Open, Exists, Size, Time };

// A null entry means a loose file, and then file is open whatever the query was. With entry set,
// file is filled for Query::Open alone, so other callers must not read it.
struct Found {
    FileHandle file;             // the loose file, or the archive for Query::Open
    const ArchiveEntry* entry{}; // set for an archived resource
    fs::path path;               // the loose file, or the archive
};

bool is_audio_name(std::string_view name) {
    return sjis::ends_with_nocase(name, ".ogg") || sjis::ends_with_nocase(name, ".wav");
}

std::optional<Found> open_below(Storage& storage, const fs::path& folder, std::string_view name,
                                const char* mode) {
    auto path = find_listed_below(storage, folder, name);
    if (!path) {
        return std::nullopt;
    }
    // A listed file that no longer opens counts as not found, which lets the search go on to the
    // next place.
    FileHandle f = open_host_file(*path, mode);
    if (!f) {
        return std::nullopt;
    }
    return Found{std::move(f), nullptr, *path};
}

std::optional<Found> open_indexed(Storage& storage, const FolderIndex& index,
                                  const FolderEntry& entry, std::string_view name,
                                  const char* mode) {
    const fs::path& folder = index.folders[entry.folder];
    // Equal keys do not prove equal names, so the recorded name is compared before its file is
    // opened.
    if (sjis::equals_nocase(sjis_name_of(entry.host_name), name)) {
        if (FileHandle f = open_host_file(folder / entry.host_name, mode)) {
            return Found{std::move(f), nullptr, folder / entry.host_name};
        }
    }
    // Another name with the same key, or the file was renamed since the scan.
    return open_below(storage, folder, name, mode);
}

std::optional<Found> search_folder(Storage& storage, const ArchiveSet& group, uint32_t key,
                                   std::string_view name, const char* mode) {
    const FolderIndex& index = group.index;
    // by_key holds positions, not keys, so the comparison looks each key up in entries. With entry
    // keys 9, 4, 9 it is 1, 0, 2; a search for 9 starts at its second element and tries entry 0,
    // then entry 2.
    auto first =
        std::lower_bound(index.by_key.begin(), index.by_key.end(), key,
                         [&](uint32_t pos, uint32_t k) { return index.entries[pos].key < k; });
    for (auto it = first; it != index.by_key.end() && index.entries[*it].key == key; ++it) {
        if (auto found = open_indexed(storage, index, index.entries[*it], name, mode)) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<Found> search_archive(const ArchiveSet& group, uint32_t key, Query query) {
    const ArchiveEntry* entry = find_archive_entry(group.table, key);
    if (!entry) {
        return std::nullopt;
    }
    Found found{nullptr, entry, group.path};
    if (query == Query::Open) {
        found.file = open_archive_stream(group.file, entry->offset);
    }
    return found;
}

// Must be called under the storage lock; the result no longer needs it.
std::optional<Found> resolve(Storage& storage, std::string_view name, const char* mode,
                             Query query) {
    bool audio = is_audio_name(name);
    if (!audio && storage.base_folder) {
        if (auto found = open_below(storage, *storage.base_folder, name, mode)) {
            return found;
        }
    }
    // Groups are searched by bare name, so a name with a folder part stops here. The byte 0x5C can
    // also be the second half of a Shift-JIS character, hence sjis::find instead of a plain byte
    // search.
    if (sjis::find(name, "\\") != std::string_view::npos) {
        return std::nullopt;
    }
    uint32_t key = resource_key(name);
    for (const auto& group : storage.groups) {
        if (!group->loaded) {
            continue;
        }
        std::optional<Found> found;
        if (group->kind == GroupKind::Folder) {
            // A streaming folder group gives no size for a non-audio name, though it can still
            // open the file. A later group may supply the size.
            if (query == Query::Size && group->streaming && !audio) {
                continue;
            }
            found = search_folder(storage, *group, key, name, mode);
        } else if (query != Query::Time) {
            // Archives are passed over for Query::Time, so a loose file in a later group can still
            // answer.
            found = search_archive(*group, key, query);
        }
        if (found) {
            return found;
        }
    }
    // For audio the base folder is the last resort, so a group's copy wins over a loose one there.
    if (audio && storage.base_folder) {
        if (auto found = open_below(storage, *storage.base_folder, name, mode)) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace

bool resource_exists(Storage& storage, std::string_view name) {
    std::lock_guard guard(storage.lock);
    return resolve(storage, name, "rb", Query::Exists).has_value();
}

FileHandle open_resource(Storage& storage, std::string_view name, const char* mode) {
    std::lock_guard guard(storage.lock);
    auto found = resolve(storage, name, mode, Query::Open);
    return found ? std::move(found->file) : nullptr;
}

FileHandle Ffopen(Storage& storage, std::string_view name, const char* mode) {
    for (;;) {
        if (FileHandle file = open_resource(storage, name, mode)) {
            return file;
        }
        // A string_view need not end in a zero byte, which the %s argument requires. The lock
        // taken inside open_resource has been released by now, so this function does not hold it
        // while the box is up.
        std::string text(name);
        show_retry(storage.boxes,
                   sjis_format("Ffopen : ファイル[%s]の読み込みで失敗しました", text.c_str()));
    }
}

uint64_t resource_size(Storage& storage, std::string_view name) {
    std::lock_guard guard(storage.lock);
    auto found = resolve(storage, name, "rb", Query::Size);
    if (!found) {
        return 0;
    }
    // For an archived resource the stream is null here, so the size must come from the entry.
    return found->entry ? found->entry->size : open_file_length(found->file.get());
}

uint64_t resource_file_time(Storage& storage, std::string_view name) {
    std::lock_guard guard(storage.lock);
    auto found = resolve(storage, name, "rb", Query::Time);
    // resolve returns no archive entry for Query::Time, so file is set whenever found is.
    return found ? open_file_time(found->file.get()) : 0;
}

} // namespace tovrel

namespace tovrel {

std::optional<std::filesystem::path> resource_host_path(Storage& storage, std::string_view name) {
    std::lock_guard guard(storage.lock);
    auto found = resolve(storage, name, "rb", Query::Exists);
    if (!found) {
        return std::nullopt;
    }
    return found->path;
}

} // namespace tovrel
