// The system file: the eternal variables and the seen-name table, kept
// across every game.
#pragma once

#include "persist/owned_values.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovrel {

inline constexpr std::string_view kSystemSignature{"TovrelSysV1.100\0", 16};
inline constexpr size_t kSeenSlots = 10000;
inline constexpr size_t kSystemHeadBytes = 24 + 4 * kSeenSlots;

using SeenTable = std::array<uint32_t, kSeenSlots>; // 0 = free slot

std::vector<uint8_t> encode_system_file(const SeenTable& seen, const std::vector<Value>& eternals);

struct LoadedSystemFile {
    SeenTable seen{};
    OwnedValues eternals; // class 0
};

// Nothing when the head is short, the signature differs or a list is short.
std::optional<LoadedSystemFile> decode_system_file(std::span<const uint8_t> bytes);

} // namespace tovrel
