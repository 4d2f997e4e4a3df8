// The wall: the shuffled tile set, a reserved flag per entry (tiles planted
// for a computer player's target), the draw index and two per-kind counters.
#pragma once

#include "mahjong/rng.h"
#include "mahjong/tiles.h"

#include <array>
#include <cstdint>

namespace tovrel::mahjong {

struct Wall {
    std::array<int32_t, kWallCapacity> tiles{};
    std::array<uint8_t, kWallCapacity> reserved{};
    int32_t size = 0;
    int32_t draw_index = 0;
    std::array<int32_t, kKindTable> undrawn{};
    std::array<int32_t, kKindTable> unreserved{};
};

// Which undrawn entries a taker of a specific kind may use.
enum class TakeFrom {
    ReservedFirst, // the priority player: its reserved tiles, then any
    Unreserved     // everyone else
};

void build_wall(Wall& wall, int32_t mode, Rng& rng);
// The next unreserved tile, or -1 when none is left.
int32_t draw_tile(Wall& wall);
// A tile of the kind from the undrawn wall (searched from its end), or -1.
int32_t take_kind(Wall& wall, int32_t kind, TakeFrom from);
// Puts a tile back at a random undrawn position, unreserved.
void return_tile(Wall& wall, int32_t code, Rng& rng);
// Reserves one undrawn, unreserved tile of the kind (searched from the end).
bool reserve_kind(Wall& wall, int32_t kind);
// Undrawn tiles of the kind that the taker may use.
inline int32_t available(const Wall& wall, int32_t kind, TakeFrom from) {
    if (!is_kind(kind)) {
        return 0;
    }
    return from == TakeFrom::ReservedFirst ? wall.undrawn[kind] : wall.unreserved[kind];
}

} // namespace tovrel::mahjong
