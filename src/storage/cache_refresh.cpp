#include "base/text_format.h"
#include "storage/folder_listings.h"
#include "storage/storage.h"

namespace tovrel {
namespace fs = std::filesystem;

void refresh_cached_archive(Storage& storage, std::string_view group_name) {
    std::lock_guard guard(storage.lock);
    if (!storage.base_folder) {
        return;
    }
    std::string group(group_name);
    std::string file = group + ".arc";
    fs::path source = find_listed(storage, storage.game_folder, file, false)
                          .value_or(storage.game_folder / host_name_of(file));
    fs::path copy = *storage.base_folder / source.filename();
    std::error_code ec;
    if (storage.discard_cache) {
        fs::remove(copy, ec);
    }

    constexpr int kTries = 21;
    FileHandle opened;
    for (int attempt = 1;; ++attempt) {
        opened = open_host_file(source, "rb");
        if (opened) {
            break;
        }
        if (!fs::exists(copy, ec)) {
            return;
        }
        if (attempt == kTries) {
            show_information(
                storage.boxes,
                sjis_format("[%s]のオリジナルファイルが開けません。キャッシュを消去します",
                            group.c_str()));
            fs::remove(copy, ec);
            return;
        }
        storage.boxes.platform.sleep_ms(5);
    }
    uint64_t source_time = open_file_time(opened.get());

    FileHandle cached = open_host_file(copy, "rb");
    if (!cached) {
        show_information(storage.boxes, sjis_format("[%s]が新規に作成されました。キャッシュします",
                                                    group.c_str()));
    } else if (open_file_time(cached.get()) + 2500 < source_time) {
        show_information(storage.boxes,
                         sjis_format("[%s]が更新されました。キャッシュします", group.c_str()));
    } else {
        return;
    }
    cached.reset();
    // The copy takes the time read before copying, so a source changed meanwhile
    // is copied again next time. A copy that could not be brought up to date
    // must not be used instead of the source.
    if (!copy_file_atomic(opened.get(), source_time, copy)) {
        fs::remove(copy, ec);
    }
}

} // namespace tovrel
