// The completion test of 14 tiles, the waits of 13, furiten and the riichi
// and kan checks of the player.
#pragma once

#include "mahjong/hand.h"
#include "mahjong/table_vars.h"
#include "mahjong/tiles.h"

#include <cstdint>

namespace tovrel::mahjong {

// Sets the walk reads after the pair is out of the concealed counts.
struct WalkedSet {
    int32_t kind;
    bool sequence;
};
struct WalkedSets {
    WalkedSet sets[4];
    int32_t n = 0;
};

// Reads the counts as sets (1 = sequence, 2 = two, 3 = triplet, 4 = triplet
// and sequence; honours 0 or 3); false when a count does not fit.
bool walk_sets(KindCounts c, WalkedSets* out);
bool is_thirteen_orphans(const KindCounts& c, int32_t concealed);
bool is_seven_pairs(const KindCounts& c);
bool is_standard(const KindCounts& c);

// The concealed counts (slots after the melds up to last) of a hand whose
// count is the one a complete hand needs; false otherwise.
bool complete_counts(const int32_t* tiles, const int32_t* melds, KindCounts& c);
bool is_complete(const int32_t* tiles, const int32_t* melds);

struct Waits {
    int32_t kinds[35];
    int32_t n = 0;
    bool has(int32_t kind) const {
        for (int32_t i = 0; i < n; ++i) {
            if (kinds[i] == kind) {
                return true;
            }
        }
        return false;
    }
    bool operator==(const Waits& o) const;
};

// The kinds that complete the 13 tiles of slots 0-12.
Waits hand_waits(const int32_t* tiles, const int32_t* melds);
// Whether a tile of a waiting kind is among the discards (ended by -1).
bool is_furiten(const Waits& w, const int32_t* discards, int32_t capacity);
// The discards of a player.
const int32_t* discards_of(const TableVars& v, int32_t player);

// Marks the player's slots whose discard leaves the hand ready; 1 if any.
int32_t check_riichi(TableVars& v);
// 1 when the player may declare a kan; any_kind 1 asks for any kan, 0 for one
// with the drawn tile.
int32_t check_kan(const TableVars& v, int32_t any_kind);

} // namespace tovrel::mahjong
