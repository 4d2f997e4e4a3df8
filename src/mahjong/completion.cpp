/*
 * Decides whether a hand is complete by counting its concealed tiles per kind and trying pairs
 * against a walk that reads the rest as sets. Melds enter only through the slots they take, three
 * each, so the walk sees concealed tiles alone. hand_waits adds one tile of a kind at a time and
 * reruns the same tests; check_riichi and the kan check after riichi are built on it. Nothing is
 * kept between calls, and only check_riichi writes to the table, in reach_sel_stat.
 */
#include "mahjong/completion.h"

#include <algorithm>

namespace tovrel::mahjong {
namespace {

bool take_sequences(KindCounts& c, int32_t k, uint8_t n, WalkedSets* out) {
    // The number test comes first, so a sequence cannot run past 9 into the next suit. A refusal
    // leaves the counts unchanged.
    if (number_of(k) > 7 || c[k + 1] < n || c[k + 2] < n) {
        return false;
    }
    c[k] -= n;
    c[k + 1] -= n;
    c[k + 2] -= n;
    for (uint8_t i = 0; out && i < n && out->n < 4; ++i) {
        out->sets[out->n++] = {k, true};
    }
    return true;
}

void add_triplet(int32_t k, WalkedSets* out) {
    if (out && out->n < 4) {
        out->sets[out->n++] = {k, false};
    }
}

int32_t kind_held(const int32_t* tiles, const int32_t* melds, int32_t kind) {
    int32_t n = 0;
    for (int32_t s = 0; s < 13; ++s) {
        if (is_tile_code(tiles[s]) && kind_of(tiles[s]) == kind) {
            // A kan keeps four tiles in three slots, so its first slot counts twice: 2 + 1 + 1 =
            // 4.
            n += (s % 3 == 0 && s < 12 && is_kan_mark(melds[s])) ? 2 : 1;
        }
    }
    return n;
}

} // namespace

// Goes upward, so the lowest tile left can only start a sequence or belong to a triplet. Counts 2,
// 2, 2 at kinds 1-3 give two 1-2-3 sequences, while 3, 3, 3 give three triplets. The counts come
// by value, so the caller's stay intact.
bool walk_sets(KindCounts c, WalkedSets* out) {
    for (int32_t k = 1; k <= 29; ++k) {
        switch (c[k]) {
        case 0:
            break;
        case 1:
        case 2:
            if (!take_sequences(c, k, c[k], out)) {
                return false;
            }
            break;
        case 3:
            c[k] = 0;
            add_triplet(k, out);
            break;
        case 4:
            c[k] = 1;
            add_triplet(k, out);
            if (!take_sequences(c, k, 1, out)) {
                return false;
            }
            break;
        default:
            return false;
        }
    }
    for (int32_t k = 31; k <= 37; ++k) {
        if (c[k] == 3) {
            add_triplet(k, out);
        } else if (c[k] != 0) {
            return false;
        }
    }
    return true;
}

bool is_thirteen_orphans(const KindCounts& c, int32_t concealed) {
    if (concealed != 14) {
        return false;
    }
    return std::all_of(kOrphanKinds.begin(), kOrphanKinds.end(),
                       [&c](int32_t k) { return c[k] > 0; });
}

bool is_seven_pairs(const KindCounts& c) {
    int32_t pairs = 0;
    for (int32_t k = 1; k < kKindTable; ++k) {
        // Four alike count as one pair, so 4+2+2+2+2+2 gives six pairs and fails.
        pairs += c[k] >= 2 ? 1 : 0;
    }
    return pairs >= 7;
}

bool is_standard(const KindCounts& c) {
    for (int32_t p = 1; p <= 37; ++p) {
        if (c[p] >= 2) {
            KindCounts rest = c;
            rest[p] -= 2;
            if (walk_sets(rest, nullptr)) {
                return true;
            }
        }
    }
    return false;
}

bool complete_counts(const int32_t* tiles, const int32_t* melds, KindCounts& c) {
    int32_t first = 3 * meld_count(melds);
    int32_t n = concealed_counts(tiles, first, 13, c);
    // A meld takes three slots, kans included, so one meld leaves 11 concealed tiles to find.
    return n == 14 - first;
}

bool is_complete(const int32_t* tiles, const int32_t* melds) {
    KindCounts c;
    if (!complete_counts(tiles, melds, c)) {
        return false;
    }
    return is_thirteen_orphans(c, 14 - 3 * meld_count(melds)) || is_seven_pairs(c) ||
           is_standard(c);
}

bool Waits::operator==(const Waits& o) const {
    // hand_waits fills kinds in ascending order, so comparing position by position is enough to
    // compare the sets.
    return n == o.n && std::equal(kinds, kinds + n, o.kinds);
}

Waits hand_waits(const int32_t* tiles, const int32_t* melds) {
    Waits w;
    int32_t first = 3 * meld_count(melds);
    KindCounts c;
    if (concealed_counts(tiles, first, 12, c) != 13 - first) {
        return w;
    }
    int32_t concealed = 14 - first;
    for (int32_t k = 1; k <= 37; ++k) {
        // A kind already held four times cannot be waited for, as there is no fifth tile.
        if (!is_kind(k) || kind_held(tiles, melds, k) >= 4) {
            continue;
        }
        ++c[k];
        if (is_thirteen_orphans(c, concealed) || is_seven_pairs(c) || is_standard(c)) {
            w.kinds[w.n++] = k;
        }
        --c[k];
    }
    return w;
}

bool is_furiten(const Waits& w, const int32_t* discards, int32_t capacity) {
    for (int32_t i = 0; i < capacity && discards[i] != kListEnd; ++i) {
        if (is_tile_code(discards[i]) && w.has(kind_of(discards[i]))) {
            return true;
        }
    }
    return false;
}

const int32_t* discards_of(const TableVars& v, int32_t player) {
    return player == kHuman ? v.my_sute : v.com_sute + kDiscardsPerPlayer * player;
}

int32_t check_riichi(TableVars& v) {
    std::fill(std::begin(v.reach_sel_stat), std::end(v.reach_sel_stat), 0);
    if (v.my_is_reach != 0) {
        return 0;
    }
    int32_t melds = meld_count(v.my_naki_flag);
    for (int32_t m = 0; m < melds; ++m) {
        if (v.my_naki_flag[3 * m] != kClosedKanMark) {
            return 0;
        }
    }
    int32_t any = 0;
    for (int32_t s = 3 * melds; s < kHandSlots; ++s) {
        if (!is_tile_code(v.my_pre_te[s])) {
            continue;
        }
        int32_t rest[kHandSlots];
        int32_t n = 0;
        // The dropped slot lies after the melds, so meld tiles keep their slots and only the later
        // tiles move down by one.
        for (int32_t j = 0; j < kHandSlots; ++j) {
            if (j != s) {
                rest[n++] = v.my_pre_te[j];
            }
        }
        rest[13] = kEmptySlot;
        if (hand_waits(rest, v.my_naki_flag).n > 0) {
            v.reach_sel_stat[s] = 1;
            any = 1;
        }
    }
    return any;
}

int32_t check_kan(const TableVars& v, int32_t any_kind) {
    if (v.is_haitei != 0 || v.kan_kazu == -1) {
        return 0;
    }
    const int32_t* tiles = v.my_pre_te;
    const int32_t* melds = v.my_naki_flag;
    int32_t first = 3 * meld_count(melds);
    KindCounts held{};
    for (int32_t s = 0; s < kHandSlots; ++s) {
        // Tiles of a pon count too, so a fourth one can be added to it: three in the meld and one
        // in the hand make 4.
        bool pon_slot = s < first && melds[s] == kPonMark;
        if ((s >= first || pon_slot) && is_tile_code(tiles[s])) {
            ++held[kind_of(tiles[s])];
        }
    }
    int32_t drawn = tiles[13];
    if (v.my_is_reach != 0) {
        if (!is_tile_code(drawn)) {
            return 0;
        }
        int32_t k = kind_of(drawn);
        int32_t concealed = 0;
        for (int32_t s = first; s < 13; ++s) {
            concealed += is_tile_code(tiles[s]) && kind_of(tiles[s]) == k ? 1 : 0;
        }
        if (concealed != 3) {
            return 0;
        }
        Waits before = hand_waits(tiles, melds);
        // After riichi a kan may not change the waits. It is tried on a copy, since v must stay as
        // it is, and the waits from before it leave out the drawn tile in slot 13.
        TableVars scratch = v;
        make_kan(scratch, kHuman, drawn);
        return hand_waits(scratch.my_pre_te, scratch.my_naki_flag) == before ? 1 : 0;
    }
    if (any_kind != 0) {
        return std::any_of(held.begin(), held.end(), [](uint8_t n) { return n >= 4; }) ? 1 : 0;
    }
    if (!is_tile_code(drawn)) {
        return 0;
    }
    return held[kind_of(drawn)] >= 4 ? 1 : 0;
}

} // namespace tovrel::mahjong
