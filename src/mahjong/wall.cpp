/*
 * Keeps the wall as one array split by draw_index: entries before it are taken, those from it
 * onwards can still be drawn. Taking a tile swaps it down to the boundary, and returning one moves
 * the boundary back. The undrawn counter of a kind covers the entries behind the boundary, the
 * unreserved counter only those without a flag, so each change of an entry must adjust both
 * accordingly.
 */
#include "mahjong/wall.h"

#include <utility>

namespace tovrel::mahjong {
namespace {

// The taken entry j gets the draw-index entry; the taken tile goes to the
// draw index, which then advances.
int32_t take_entry(Wall& wall, int32_t j) {
    int32_t code = wall.tiles[j];
    int32_t di = wall.draw_index;
    bool was_reserved = wall.reserved[j] != 0;
    wall.tiles[j] = wall.tiles[di];
    wall.reserved[j] = wall.reserved[di];
    wall.tiles[di] = code;
    wall.reserved[di] = 0;
    ++wall.draw_index;
    int32_t k = kind_of(code);
    --wall.undrawn[k];
    // A reserved tile already left this counter in reserve_kind, so counting it again would make
    // it too low.
    if (!was_reserved) {
        --wall.unreserved[k];
    }
    return code;
}

} // namespace

void build_wall(Wall& wall, int32_t mode, Rng& rng) {
    wall.tiles.fill(kListEnd);
    wall.reserved.fill(0);
    wall.undrawn.fill(0);
    wall.unreserved.fill(0);
    int32_t n = 0;
    for (int32_t k = 1; k < kKindTable; ++k) {
        int32_t copies = copies_in_set(mode, k);
        wall.undrawn[k] = copies;
        wall.unreserved[k] = copies;
        for (int32_t c = 0; c < copies; ++c) {
            wall.tiles[n++] = k * 10 + c;
        }
    }
    wall.size = n;
    wall.draw_index = 0;
    // Each pass takes n steps from the generator, so a wall of 136 tiles uses 272.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < n; ++i) {
            std::swap(wall.tiles[i], wall.tiles[rng.below(n)]);
        }
    }
}

int32_t draw_tile(Wall& wall) {
    for (int32_t j = wall.draw_index; j < wall.size; ++j) {
        if (!wall.reserved[j]) {
            return take_entry(wall, j);
        }
    }
    return kListEnd;
}

int32_t take_kind(Wall& wall, int32_t kind, TakeFrom from) {
    if (from == TakeFrom::ReservedFirst) {
        for (int32_t j = wall.size - 1; j >= wall.draw_index; --j) {
            if (wall.reserved[j] && kind_of(wall.tiles[j]) == kind) {
                return take_entry(wall, j);
            }
        }
    }
    // Free tiles serve as the fallback once no reserved one of the kind is left.
    for (int32_t j = wall.size - 1; j >= wall.draw_index; --j) {
        if (!wall.reserved[j] && kind_of(wall.tiles[j]) == kind) {
            return take_entry(wall, j);
        }
    }
    return kListEnd;
}

void return_tile(Wall& wall, int32_t code, Rng& rng) {
    if (!is_tile_code(code) || wall.draw_index <= 0) {
        return;
    }
    int32_t k = kind_of(code);
    ++wall.undrawn[k];
    ++wall.unreserved[k];
    int32_t di = --wall.draw_index;
    // With 136 entries and draw_index going from 60 to 59, r falls between 59 and 135. The tile at
    // r fills the reopened entry and keeps its flag.
    int32_t r = di + rng.below(wall.size - di);
    wall.tiles[di] = wall.tiles[r];
    wall.reserved[di] = wall.reserved[r];
    wall.tiles[r] = code;
    wall.reserved[r] = 0;
}

bool reserve_kind(Wall& wall, int32_t kind) {
    for (int32_t j = wall.size - 1; j >= wall.draw_index; --j) {
        if (!wall.reserved[j] && kind_of(wall.tiles[j]) == kind) {
            wall.reserved[j] = 1;
            --wall.unreserved[kind];
            return true;
        }
    }
    return false;
}

} // namespace tovrel::mahjong
