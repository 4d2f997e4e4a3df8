// Tile kinds and codes: kind x 10 + copy; 1-9 characters, 11-19 circles,
// 21-29 bamboos, 31-34 the winds east to north, 35-37 white, green, red.
#pragma once

#include <array>
#include <cstdint>

namespace tovrel::mahjong {

inline constexpr int32_t kEmptySlot = 600;
inline constexpr int32_t kListEnd = -1;
inline constexpr int kHandSlots = 14;
// Per-kind tables are indexed by the kind itself.
inline constexpr int kKindTable = 40;
inline constexpr int kWallCapacity = 150;

using KindCounts = std::array<uint8_t, kKindTable>;

constexpr bool is_kind(int32_t k) {
    return k >= 1 && k <= 37 && k % 10 != 0;
}
constexpr bool is_tile_code(int32_t code) {
    return code >= 0 && code < 400 && is_kind(code / 10);
}
constexpr int32_t kind_of(int32_t code) {
    return code / 10;
}
constexpr bool is_number_kind(int32_t k) {
    return k < 30;
}
constexpr bool is_honour(int32_t k) {
    return k >= 31 && k <= 37;
}
constexpr bool is_wind(int32_t k) {
    return k >= 31 && k <= 34;
}
constexpr bool is_dragon(int32_t k) {
    return k >= 35 && k <= 37;
}
constexpr int32_t number_of(int32_t k) {
    return k % 10;
}
constexpr int32_t suit_of(int32_t k) {
    return k / 10;
}
constexpr bool is_terminal(int32_t k) {
    return is_number_kind(k) && (k % 10 == 1 || k % 10 == 9);
}
constexpr bool is_orphan(int32_t k) {
    return is_terminal(k) || is_honour(k);
}
constexpr bool is_simple(int32_t k) {
    return is_number_kind(k) && k % 10 >= 2 && k % 10 <= 8;
}

inline constexpr std::array<int32_t, 13> kOrphanKinds = {1,  9,  11, 19, 21, 29, 31,
                                                         32, 33, 34, 35, 36, 37};

// Copies of a kind in the tile set of a mode (2, 3 or 4 players); mode 3 has
// no characters 2-8.
constexpr int32_t copies_in_set(int32_t mode, int32_t k) {
    if (!is_kind(k)) {
        return 0;
    }
    return mode == 3 && k >= 2 && k <= 8 ? 0 : 4;
}

constexpr int32_t dora_successor(int32_t k) {
    if (is_number_kind(k)) {
        return k % 10 == 9 ? k - 8 : k + 1;
    }
    if (is_wind(k)) {
        return k == 34 ? 31 : k + 1;
    }
    return k == 37 ? 35 : k + 1;
}

} // namespace tovrel::mahjong
