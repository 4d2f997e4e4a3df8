// The save file: a fixed head (title, counts, sound state, message log), the
// thumbnail, thread 0's frame records, the three value lists and their block.
#pragma once

#include "persist/saved_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovrel {

inline constexpr std::string_view kSaveSignature{"TovrelSavV1.103\0", 16};
inline constexpr size_t kSaveHeadBytes = 41952;
inline constexpr size_t kSaveTitleAt = 16;
inline constexpr size_t kSaveTitleBytes = 128;
inline constexpr size_t kSaveThumbWidthAt = 148; // then the height
inline constexpr size_t kFrameRecordBytes = 168;

std::vector<uint8_t> encode_save_file(const SaveSnapshot& snapshot, const Thumbnail& thumbnail);

struct LoadedSave {
    SaveSnapshot state;
    Thumbnail thumbnail;
};

// The whole file parsed and checked; nothing when any part is malformed.
std::optional<LoadedSave> decode_save_file(std::span<const uint8_t> bytes);

// Whether a file's first bytes carry the save signature (compared as text).
bool has_save_signature(std::span<const uint8_t> head);
// The title of a head at least 144 bytes long with the signature.
std::optional<std::string> save_title_of(std::span<const uint8_t> head);
// The thumbnail stored after a head (the bytes reach at least that far).
std::optional<Thumbnail> save_thumbnail_of(std::span<const uint8_t> bytes);

} // namespace tovrel
