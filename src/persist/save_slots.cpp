/*
 * Turns slot numbers into save file names, finds those files in the read folders and pulls title,
 * date and thumbnail out of them. The slot queries go through slot_path, so they follow the
 * current QuickNum, and they read a prefix of the file instead of parsing the whole save. A
 * missing or unfit file gives an empty string or nothing.
 */
#include "persist/save_slots.h"

#include "base/le.h"
#include "persist/save_file_format.h"
#include "storage/host_files.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace tovrel {
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_prefix(const fs::path& path, size_t n) {
    std::vector<uint8_t> bytes(n);
    FileHandle f = open_host_file(path, "rb");
    if (!f) {
        return {};
    }
    // A file shorter than n gives a shorter vector, so a caller that indexes into it must check
    // the size first.
    bytes.resize(std::fread(bytes.data(), 1, n, f.get()));
    return bytes;
}

std::optional<fs::path> slot_path(const Persist& p, int32_t slot) {
    return find_save_data(p, slot_file_name(slot, quick_num(p)));
}

} // namespace

bool file_has_save_signature(const fs::path& path) {
    return has_save_signature(read_prefix(path, kSaveSignature.size()));
}

std::string quick_file_name(int32_t quick_file) {
    return "tovrel_quick" + std::to_string(quick_file) + ".sav";
}

bool is_last_slot(int32_t slot) {
    return slot == kLastSlot || slot < 0;
}

std::string slot_file_name(int32_t slot, int32_t quick) {
    if (is_last_slot(slot)) {
        return "tovrel_last.sav";
    }
    if (slot <= 9999) {
        char name[32];
        std::snprintf(name, sizeof name, "tovrel_%04d.sav", slot);
        return name;
    }
    // Higher slot numbers step back through the ring of 8 files. With QuickNum 3, slot 10011 gives
    // 3, 10010 gives 4 and 10015 gives -1, which is lifted to 7 because % keeps the sign of the
    // dividend. The 64-bit sum keeps an extreme setting from overflowing.
    int64_t q = (int64_t{quick} - (int64_t{slot} - kLatestQuickSlot)) % kQuickFiles;
    return quick_file_name(static_cast<int32_t>(q < 0 ? q + kQuickFiles : q));
}

int32_t quick_num(const Persist& p) {
    return p.hooks.read_setting ? p.hooks.read_setting("QuickNum", 0) : 0;
}

std::optional<fs::path> find_save_data(const Persist& p, const std::string& name) {
    for (const fs::path& folder : p.folders.read) {
        fs::path path = folder / name;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            return path;
        }
    }
    return std::nullopt;
}

fs::path save_data_for_writing(const Persist& p, const std::string& name) {
    return p.folders.write / name;
}

std::string slot_title(const Persist& p, int32_t slot) {
    std::optional<fs::path> path = slot_path(p, slot);
    if (!path) {
        return "";
    }
    return save_title_of(read_prefix(*path, kSaveTitleAt + kSaveTitleBytes)).value_or("");
}

std::string slot_date(const Persist& p, int32_t slot) {
    std::optional<fs::path> path = slot_path(p, slot);
    // The slot chooser takes an empty date as nothing to load, so a file without the signature
    // must not yield one.
    if (!path || !has_save_signature(read_prefix(*path, kSaveSignature.size()))) {
        return "";
    }
    struct stat st {};
    if (stat(path->c_str(), &st) != 0) {
        return "";
    }
    std::tm tm{};
    time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", tm.tm_year % 100,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::optional<Thumbnail> slot_thumbnail(const Persist& p, int32_t slot) {
    std::optional<fs::path> path = slot_path(p, slot);
    struct stat st {};
    if (!path || stat(path->c_str(), &st) != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> head = read_prefix(*path, kSaveHeadBytes);
    if (head.size() < kSaveHeadBytes) {
        return std::nullopt;
    }
    // The size stored in the head is checked against the file before reading.
    uint64_t w = load_u32le(head.data() + kSaveThumbWidthAt);
    uint64_t h = load_u32le(head.data() + kSaveThumbWidthAt + 4);
    uint64_t n = kSaveHeadBytes + w * h * 3;
    // With both sides below 2^31, w * h * 3 stays under 2^64, so n has not wrapped when it is
    // compared. A 160 x 120 image needs 41952 + 57600 = 99552 bytes.
    if (w > 0x7fffffff || h > 0x7fffffff || n > static_cast<uint64_t>(st.st_size)) {
        return std::nullopt;
    }
    return save_thumbnail_of(read_prefix(*path, static_cast<size_t>(n)));
}

} // namespace tovrel
