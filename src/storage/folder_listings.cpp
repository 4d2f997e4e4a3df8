#include "storage/folder_listings.h"

#include <ctime>
#include <sys/stat.h>

namespace tovrel {
namespace fs = std::filesystem;
namespace {

// The folder's modification time in nanoseconds; -1 when it cannot be read.
int64_t modified_ns(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return -1;
    }
    return int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// The exact spelling first, else the smallest host name that matches.
const FolderItem* find_item(const ListedFolder& listed, std::string_view name, bool want_folder) {
    std::string exact = host_name_of(name).string();
    const FolderItem* best = nullptr;
    for (const FolderItem& item : listed.items) {
        if (want_folder ? !item.is_folder : !item.is_file) {
            continue;
        }
        if (item.host_name == exact) {
            return &item;
        }
        if ((!best || item.host_name < best->host_name) &&
            host_name_matches(item.host_name, name)) {
            best = &item;
        }
    }
    return best;
}

int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// A folder changed moments before it was listed may change again within the
// same tick of the file system's clock: its time is then not trusted, and a
// miss lists it again.
constexpr int64_t kRacyNs = 100'000'000;
constexpr int64_t kUntrusted = -2;

void list_again(ListedFolder& listed, const fs::path& folder, int64_t modified) {
    listed.modified_ns = modified >= 0 && now_ns() - modified < kRacyNs ? kUntrusted : modified;
    listed.items = list_folder(folder);
}

} // namespace

std::optional<fs::path> find_listed(Storage& storage, const fs::path& folder, std::string_view name,
                                    bool want_folder) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    std::lock_guard guard(storage.lock);
    auto [it, fresh] = storage.listed_folders.try_emplace(folder);
    ListedFolder& listed = it->second;
    if (fresh) {
        list_again(listed, folder, modified_ns(folder));
    }
    const FolderItem* item = find_item(listed, name, want_folder);
    if (!item && !fresh) {
        if (int64_t modified = modified_ns(folder); modified != listed.modified_ns) {
            list_again(listed, folder, modified);
            item = find_item(listed, name, want_folder);
        }
    }
    return item ? std::optional<fs::path>(folder / item->host_name) : std::nullopt;
}

std::optional<fs::path> find_listed_below(Storage& storage, const fs::path& folder,
                                          std::string_view relative_name) {
    return find_below(folder, relative_name,
                      [&](const fs::path& in, std::string_view part, bool want_folder) {
                          return find_listed(storage, in, part, want_folder);
                      });
}

} // namespace tovrel
