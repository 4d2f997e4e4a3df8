// Slot numbers and the files they name, and what the slot queries read.
#pragma once

#include "persist/persist.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tovrel {

inline constexpr int32_t kLastSlot = 10001;
inline constexpr int32_t kLatestQuickSlot = 10011;
inline constexpr int32_t kQuickFiles = 8;

// 0-9999 "tovrel_%04d.sav"; 10001 or negative "tovrel_last.sav"; every other
// number from 10000 up the quick file (QuickNum - (slot - 10011)) mod 8.
std::string slot_file_name(int32_t slot, int32_t quick_num);
std::string quick_file_name(int32_t quick_file);
bool is_last_slot(int32_t slot);

// The setting QuickNum, 0 without a settings hook.
int32_t quick_num(const Persist& p);

// The file of a save-data name to read: the first folder that has it.
std::optional<std::filesystem::path> find_save_data(const Persist& p, const std::string& name);
std::filesystem::path save_data_for_writing(const Persist& p, const std::string& name);

// The slot's title, "" when the file is missing or not a save.
std::string slot_title(const Persist& p, int32_t slot);
// Its last write in local time, "%02d/%02d/%02d %02d:%02d:%02d" (year first).
std::string slot_date(const Persist& p, int32_t slot);
std::optional<Thumbnail> slot_thumbnail(const Persist& p, int32_t slot);
bool file_has_save_signature(const std::filesystem::path& path);

} // namespace tovrel
