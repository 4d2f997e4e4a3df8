// A player's 14 hand slots with their meld marks and called-tile marks: melds
// take three slots each at the front, the concealed tiles follow in order and
// slot 13 holds the drawn or winning tile (or the empty slot).
#pragma once

#include "mahjong/table_vars.h"
#include "mahjong/tiles.h"

#include <cstdint>

namespace tovrel::mahjong {

// Meld marks.
inline constexpr int32_t kChiFirst = 1; // 1, 2, 3: position in the sequence
inline constexpr int32_t kPonMark = 4;
inline constexpr int32_t kOpenKanMark = 5;
inline constexpr int32_t kClosedKanMark = -1;

struct HandRef {
    int32_t* tiles;
    int32_t* melds;
    int32_t* called;
};

// Player 3 is the human player, 0-2 the computer players.
HandRef hand_of(TableVars& v, int32_t player);
inline bool is_player(int32_t player) {
    return player >= 0 && player <= kHuman;
}

inline bool is_kan_mark(int32_t mark) {
    return mark == kOpenKanMark || mark == kClosedKanMark;
}
// Melds counted by walking the marks in steps of three until a 0.
int32_t meld_count(const int32_t* melds);
void sort_concealed(HandRef h);
// Per-kind counts of the concealed slots; counting stops at the first slot
// that does not hold a tile. Returns the number counted.
int32_t concealed_counts(const int32_t* tiles, int32_t first, int32_t last, KindCounts& out);

// Pon, chi and kan of the tile t; false (hand unchanged) when the hand lacks
// the tiles the meld needs.
bool make_pon(TableVars& v, int32_t player, int32_t t);
bool make_chi(TableVars& v, int32_t player, int32_t t, int32_t lowest_kind);
// Returns 1 for a closed kan, 0 for an open or added one.
int32_t make_kan(TableVars& v, int32_t player, int32_t t);
// Where the called-tile mark of a pon or open kan lies, as a slot.
int32_t called_slot_for_pon(const TableVars& v, int32_t meld_start);

// Seat winds of the players from the first dealer and the dealer rotation.
void set_seats(TableVars& v);

} // namespace tovrel::mahjong
