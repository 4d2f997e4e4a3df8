/*
 * Builds pon, chi and kan melds in a player's 14 slots and works out the seat winds. A call counts
 * the melds already laid to find its first slot, pools the concealed tiles in a Loose, takes the
 * meld's tiles out and writes the sorted rest behind the new meld. The slots are the table's own
 * arrays, reached through hand_of, so each write shows in TableVars at once. Pon and chi touch
 * them only after the last test has passed.
 */
#include "mahjong/hand.h"

#include <algorithm>

namespace tovrel::mahjong {
namespace {

// The concealed tiles after the melds, slot 13 included, empty slots left out.
struct Loose {
    // Room for 14 slots and the called tile on top.
    int32_t tiles[kHandSlots + 1];
    int32_t n = 0;

    // A tile equal to prefer_code wins even over an earlier one of the kind; otherwise the first
    // of the kind is returned, or -1. Callers pass -1 for no preference.
    int32_t find(int32_t kind, int32_t prefer_code) const {
        int32_t found = -1;
        for (int32_t i = 0; i < n; ++i) {
            if (tiles[i] == prefer_code) {
                return i;
            }
            if (found < 0 && kind_of(tiles[i]) == kind) {
                found = i;
            }
        }
        return found;
    }
    void add(int32_t code) {
        if (n < kHandSlots + 1) {
            tiles[n++] = code;
        }
    }
    // The last tile fills the gap, so indices found earlier no longer hold and write_rest has to
    // sort.
    int32_t take(int32_t i) {
        int32_t code = tiles[i];
        tiles[i] = tiles[--n];
        return code;
    }
};

Loose loose_tiles(HandRef h, int32_t start) {
    Loose l;
    for (int32_t s = start; s < kHandSlots; ++s) {
        if (is_tile_code(h.tiles[s])) {
            l.add(h.tiles[s]);
        }
    }
    return l;
}

// Writes the rest of the loose tiles sorted after the meld slots, empty slots last.
void write_rest(HandRef h, Loose& l, int32_t from) {
    // After a first pon, 13 + 1 - 3 = 11 tiles fill slots 3 to 13 and a discard is due. After a
    // first kan, 14 - 4 = 10 tiles fill slots 3 to 12, and slot 13 stays empty for the next draw.
    std::sort(l.tiles, l.tiles + l.n);
    for (int32_t s = from; s < kHandSlots; ++s) {
        int32_t i = s - from;
        h.tiles[s] = i < l.n ? l.tiles[i] : kEmptySlot;
        h.melds[s] = 0;
        h.called[s] = 0;
    }
}

int32_t kans_held(const int32_t* melds) {
    int32_t n = 0;
    for (int32_t m = 0, count = meld_count(melds); m < count; ++m) {
        n += is_kan_mark(melds[3 * m]) ? 1 : 0;
    }
    return n;
}

} // namespace

HandRef hand_of(TableVars& v, int32_t player) {
    if (player == kHuman) {
        return {v.my_pre_te, v.my_naki_flag, v.my_naki_flag2};
    }
    int32_t at = 14 * player;
    return {v.com_pre_te + at, v.com_naki_flag + at, v.com_naki_flag2 + at};
}

// A closed kan counts too, as its mark is -1 and not 0.
int32_t meld_count(const int32_t* melds) {
    int32_t m = 0;
    while (m < 4 && melds[3 * m] != 0) {
        ++m;
    }
    return m;
}

// Slot 13 is sorted in with the rest, so the drawn tile can no longer be told by its place.
void sort_concealed(HandRef h) {
    int32_t start = 3 * meld_count(h.melds);
    std::sort(h.tiles + start, h.tiles + kHandSlots);
}

int32_t concealed_counts(const int32_t* tiles, int32_t first, int32_t last, KindCounts& out) {
    out.fill(0);
    int32_t n = 0;
    for (int32_t s = first; s <= last; ++s) {
        if (!is_tile_code(tiles[s])) {
            break;
        }
        ++out[kind_of(tiles[s])];
        ++n;
    }
    return n;
}

int32_t called_slot_for_pon(const TableVars& v, int32_t start) {
    int32_t slot = start + 1;
    if (v.maj_mode == 3) {
        slot = v.last_sute_pl != 0 ? start : start + 2;
    } else if (v.maj_mode != 2) {
        // Discarders 0, 1 and 2 give start + 2, start + 1 and start; a 3 gives start - 1, which
        // the clamp lifts to start.
        slot = start - v.last_sute_pl + 2;
    }
    return std::clamp(slot, start, start + 2);
}

bool make_pon(TableVars& v, int32_t player, int32_t t) {
    HandRef h = hand_of(v, player);
    int32_t start = 3 * meld_count(h.melds);
    // The fourth meld starts at 9; a start of 12 would run past slot 13.
    if (!is_tile_code(t) || start > 9) {
        return false;
    }
    Loose l = loose_tiles(h, start);
    l.add(t);
    int32_t k = kind_of(t);
    int32_t meld[3];
    for (int32_t& m : meld) {
        int32_t i = l.find(k, -1);
        if (i < 0) {
            return false;
        }
        m = l.take(i);
    }
    for (int32_t j = 0; j < 3; ++j) {
        h.tiles[start + j] = meld[j];
        h.melds[start + j] = kPonMark;
        h.called[start + j] = 0;
    }
    h.called[called_slot_for_pon(v, start)] = 1;
    write_rest(h, l, start + 3);
    return true;
}

bool make_chi(TableVars& v, int32_t player, int32_t t, int32_t lowest) {
    HandRef h = hand_of(v, player);
    int32_t start = 3 * meld_count(h.melds);
    int32_t k = kind_of(t);
    if (!is_tile_code(t) || start > 9 || !is_number_kind(lowest) || !is_kind(lowest) ||
        number_of(lowest) > 7 || k < lowest || k > lowest + 2) {
        return false;
    }
    Loose l = loose_tiles(h, start);
    l.add(t);
    int32_t meld[3];
    for (int32_t j = 0; j < 3; ++j) {
        // The called tile is asked for by its code, so that it and not a twin from the hand gets
        // the called mark below.
        int32_t i = l.find(lowest + j, lowest + j == k ? t : -1);
        if (i < 0) {
            return false;
        }
        meld[j] = l.take(i);
    }
    for (int32_t j = 0; j < 3; ++j) {
        h.tiles[start + j] = meld[j];
        h.melds[start + j] = kChiFirst + j;
        h.called[start + j] = meld[j] == t ? 1 : 0;
    }
    write_rest(h, l, start + 3);
    return true;
}

// A filled slot 13 means the player has drawn, so the kan is added or closed; an empty one means t
// is a discard. The matching tiles are not counted, so the caller must know that the hand has
// them.
int32_t make_kan(TableVars& v, int32_t player, int32_t t) {
    HandRef h = hand_of(v, player);
    if (!is_tile_code(t)) {
        return 0;
    }
    int32_t k = kind_of(t);
    // Counted before the marks change: if one player makes all four kans, kan_kazu becomes -1
    // instead of 4.
    int32_t held_before = kans_held(h.melds);
    ++v.kan_kazu;
    v.is_kan_cyokugo = 1;
    if (v.kan_kazu == 4 && held_before == 3) {
        v.kan_kazu = -1;
    }
    int32_t melds = meld_count(h.melds);
    bool on_discard = h.tiles[13] == kEmptySlot;
    if (!on_discard) {
        for (int32_t m = 0; m < melds; ++m) {
            if (h.melds[3 * m] == kPonMark && kind_of(h.tiles[3 * m]) == k) {
                for (int32_t j = 0; j < 3; ++j) {
                    // A kan keeps three slots and fixed codes: kind 5 is written as 50, 51, 52.
                    // The pon's called mark stays where it was.
                    h.tiles[3 * m + j] = k * 10 + j;
                    h.melds[3 * m + j] = kOpenKanMark;
                }
                Loose l = loose_tiles(h, 3 * melds);
                int32_t i = l.find(k, t);
                if (i >= 0) {
                    l.take(i);
                }
                write_rest(h, l, 3 * melds);
                return 0;
            }
        }
    }
    int32_t start = 3 * melds;
    if (start > 9) {
        return 0;
    }
    Loose l = loose_tiles(h, start);
    if (on_discard) {
        l.add(t);
    }
    Loose rest;
    for (int32_t i = 0; i < l.n; ++i) {
        if (kind_of(l.tiles[i]) != k) {
            rest.tiles[rest.n++] = l.tiles[i];
        }
    }
    int32_t mark = on_discard ? kOpenKanMark : kClosedKanMark;
    for (int32_t j = 0; j < 3; ++j) {
        h.tiles[start + j] = k * 10 + j;
        h.melds[start + j] = mark;
        h.called[start + j] = 0;
    }
    if (on_discard) {
        h.called[called_slot_for_pon(v, start)] = 1;
    }
    write_rest(h, rest, start + 3);
    return on_discard ? 0 : 1;
}

// Wind 0 falls on the current dealer's seat. As % keeps the sign, the divisor is added and the
// remainder taken again: in the four-seat case with tatioya 3 and ba_mawari 0, seat 0 gives -3,
// then 1.
void set_seats(TableVars& v) {
    if (v.maj_mode == 2) {
        int32_t start = 2 * (v.tatioya != 0 ? 1 : 0) + 2 * v.ba_mawari;
        // Wind i sits at seat (start + i) mod 4.
        auto wind_at = [start](int32_t seat) { return (((seat - start) % 4) + 4) % 4; };
        v.com_kaze[0] = wind_at(0);
        v.my_kaze = wind_at(2);
    } else if (v.maj_mode == 3) {
        // The three seats are 0 to 2, so the human, player 3, counts as seat 2.
        int32_t d = v.tatioya == 3 ? 2 : v.tatioya;
        auto wind_at = [d, &v](int32_t seat) { return (((seat - d - v.ba_mawari) % 3) + 3) % 3; };
        v.com_kaze[0] = wind_at(0);
        v.com_kaze[1] = wind_at(1);
        v.my_kaze = wind_at(2);
    } else {
        auto wind_at = [&v](int32_t seat) {
            return (((seat - v.tatioya - v.ba_mawari) % 4) + 4) % 4;
        };
        for (int32_t i = 0; i < 3; ++i) {
            v.com_kaze[i] = wind_at(i);
        }
        v.my_kaze = wind_at(3);
    }
}

} // namespace tovrel::mahjong
