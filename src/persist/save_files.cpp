#include "persist/save_files.h"

#include "base/text_format.h"
#include "persist/readmark_file_format.h"
#include "persist/system_file_format.h"
#include "storage/safe_file.h"

#include <sys/stat.h>

namespace tovrel {
namespace fs = std::filesystem;

namespace {

// Far above any real save (40 KB of head, a thumbnail and the values).
constexpr uint64_t kMaxSaveDataBytes = uint64_t{1} << 30;

bool is_there(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool write_in_folder(const fs::path& path, const std::vector<uint8_t>& bytes, bool keep_backup) {
    // Without a save-data folder (no game was started) nothing lands in
    // whatever the current folder is.
    if (path.parent_path().empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    SafeWriteOptions options;
    options.keep_backup = keep_backup;
    return write_file_safely(path, bytes, options);
}

// The file, else its backup; a file that is there but fails the check is
// moved aside first.
template <typename Parse>
auto read_checked(const fs::path& path, Parse parse) -> decltype(parse(std::vector<uint8_t>{})) {
    for (const fs::path& candidate : {path, backup_path_for(path)}) {
        std::optional<std::vector<uint8_t>> bytes = read_whole_file(candidate, kMaxSaveDataBytes);
        if (!bytes) {
            continue;
        }
        if (auto parsed = parse(*bytes)) {
            return parsed;
        }
        move_aside_as_corrupt(candidate);
    }
    return std::nullopt;
}

void debug(Persist& p, std::string_view text) {
    if (p.hooks.debug_output) {
        p.hooks.debug_output(text);
    }
}

} // namespace

bool write_save(Vm& vm, Persist& p, const fs::path& path) {
    if (p.load_save_disabled) {
        return true;
    }
    bool ok = write_in_folder(path, encode_save_file(p.snapshot, p.thumbnail), false);
    if (!ok) {
        show_error(vm.boxes, sjis_text("ファイルの書き込みでエラーが発生しました"));
    }
    write_system_file(vm, p);
    return ok;
}

std::optional<LoadedSave> read_save(const fs::path& path) {
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(path, kMaxSaveDataBytes);
    if (!bytes) {
        return std::nullopt;
    }
    std::optional<LoadedSave> save = decode_save_file(*bytes);
    if (!save && has_save_signature(*bytes)) {
        // A file that promises a save and breaks it is kept for a look, out of the way.
        move_aside_as_corrupt(path);
    }
    return save;
}

bool write_system_file(Vm& vm, Persist& p) {
    if (p.load_save_disabled || p.folders.write.empty()) {
        return true;
    }
    std::vector<Value> eternals;
    eternals.reserve(vm.eternals.size());
    for (size_t i = 0; i < vm.eternals.size(); ++i) {
        eternals.push_back(vm.eternals.at(i));
    }
    return write_in_folder(p.folders.write / kSystemFileName, encode_system_file(p.seen, eternals),
                           true);
}

bool write_readmark_file(Vm& vm, Persist& p) {
    if (p.load_save_disabled || p.folders.write.empty() || vm.read_marks.empty()) {
        return true;
    }
    // The list's head is its newest record.
    std::vector<const ReadMarkRecord*> records;
    for (auto it = vm.read_marks.rbegin(); it != vm.read_marks.rend(); ++it) {
        records.push_back(it->get());
    }
    return write_in_folder(p.folders.write / kReadMarkFileName, encode_readmark_file(records),
                           true);
}

void read_system_file(Vm& vm, Persist& p) {
    vm.eternals.clear();
    p.seen.fill(0);
    std::optional<fs::path> found;
    for (const fs::path& folder : p.folders.read) {
        if (is_there(folder / kSystemFileName) ||
            is_there(backup_path_for(folder / kSystemFileName))) {
            found = folder / kSystemFileName;
            break;
        }
    }
    if (!found) {
        return;
    }
    std::optional<LoadedSystemFile> loaded =
        read_checked(*found, [](const std::vector<uint8_t>& b) { return decode_system_file(b); });
    if (!loaded) {
        debug(p, sjis_text("エターナルフラグの読み込みに失敗しました"));
        return;
    }
    p.seen = loaded->seen;
    for (const Value& v : loaded->eternals.values()) {
        Value* slot = vm.eternals.append(v.hash, StorageClass::Eternal);
        *slot = v;
        retain(*slot);
    }
}

void read_readmark_file(Vm& vm, Persist& p) {
    for (const fs::path& folder : p.folders.read) {
        fs::path path = folder / kReadMarkFileName;
        fs::path source = is_there(path) ? path : backup_path_for(path);
        std::optional<std::vector<uint8_t>> bytes = read_whole_file(source, kMaxSaveDataBytes);
        if (!bytes) {
            continue;
        }
        LoadedReadMarks loaded = decode_readmark_file(*bytes);
        if (!loaded.complete) {
            // What was whole is kept; the damaged file is kept aside, never overwritten.
            move_aside_as_corrupt(source);
        }
        // Each record goes to the head of the list.
        for (auto& r : loaded.records) {
            vm.read_marks.push_back(std::move(r));
        }
        return;
    }
}

} // namespace tovrel
