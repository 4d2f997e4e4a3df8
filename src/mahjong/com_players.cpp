/*
 * Chooses the draws, discards and calls of the computer players, the human's luck-driven draw and
 * the dora indicators. A computer player works towards a target hand of 14 kinds and marks in
 * com_end and com_endnaki, whose tiles are taken from the wall only when com_try_pon, com_try_chi,
 * com_make_ready or com_fill_hand needs them. com_end2 and com_endnaki2 hold the real tiles, and
 * show_com_hand fills the visible hand from the real or the target hand. Drawn candidates that are
 * not kept go back into the wall.
 */
#include "mahjong/com_players.h"

#include "mahjong/completion.h"
#include "mahjong/evaluation.h"
#include "mahjong/hand.h"

#include <algorithm>

namespace tovrel::mahjong {
namespace {

// Sizes the array in Candidates, so no caller may ask draw_candidates for more.
constexpr int32_t kCandidatesMax = 5;
// Draws that a level-20 player puts back before it takes a candidate anyway.
constexpr int32_t kWinningRedraws = 8;

TakeFrom taker(const TableVars& v, int32_t com) {
    return com == v.com_yuusen ? TakeFrom::ReservedFirst : TakeFrom::Unreserved;
}

// Each computer player owns 14 consecutive entries in this array and in the three below, so com
// must be valid before any of them is used.
int32_t* target_kinds(TableVars& v, int32_t com) {
    return v.com_end + 14 * com;
}
int32_t* target_marks(TableVars& v, int32_t com) {
    return v.com_endnaki + 14 * com;
}
int32_t* real_tiles(TableVars& v, int32_t com) {
    return v.com_end2 + 14 * com;
}
int32_t* real_marks(TableVars& v, int32_t com) {
    return v.com_endnaki2 + 14 * com;
}

bool valid_com(const TableVars& v, int32_t com) {
    return com >= 0 && com < com_count(v);
}

// Evaluates the player's hand as if tile sat in slot 13, the slot of the drawn tile. Callers take
// a total above 0 as a winning hand.
int32_t payment_with(const TableVars& v, int32_t player, int32_t tile, bool tsumo) {
    EvalContext ctx = context_of(v, player);
    ctx.tiles[13] = tile;
    ctx.tsumo = tsumo;
    return evaluate(ctx).total;
}

bool discarded_kind(const TableVars& v, int32_t player, int32_t kind) {
    const int32_t* d = discards_of(v, player);
    for (int32_t i = 0; i < kDiscardsPerPlayer && d[i] != kListEnd; ++i) {
        if (is_tile_code(d[i]) && kind_of(d[i]) == kind) {
            return true;
        }
    }
    return false;
}

int32_t discard_count(const TableVars& v, int32_t player) {
    const int32_t* d = discards_of(v, player);
    int32_t n = 0;
    while (n < kDiscardsPerPlayer && d[n] != kListEnd) {
        ++n;
    }
    return n;
}

struct Candidates {
    int32_t tiles[kCandidatesMax];
    int32_t n = 0;
};

// Returns fewer than count when the wall runs out, so callers loop to n and must cope with 0.
Candidates draw_candidates(Wall& wall, int32_t count) {
    Candidates c;
    while (c.n < count) {
        int32_t t = draw_tile(wall);
        if (t == kListEnd) {
            break;
        }
        c.tiles[c.n++] = t;
    }
    return c;
}

// Keeps candidate keep and puts the others back in order.
int32_t keep_one(Mahjong& mj, const Candidates& c, int32_t keep) {
    Rng rng = mj.rng();
    for (int32_t i = 0; i < c.n; ++i) {
        if (i != keep) {
            return_tile(mj.wall, c.tiles[i], rng);
        }
    }
    // A keep of -1 puts every candidate back and yields kListEnd, which is also the result when
    // nothing was drawn.
    return keep >= 0 && keep < c.n ? c.tiles[keep] : kListEnd;
}

// Moves the three target entries from g to the next meld position.
void move_target_group(TableVars& v, int32_t com, int32_t g, int32_t meld_start) {
    int32_t* kinds = target_kinds(v, com);
    int32_t* marks = target_marks(v, com);
    // The groups in between move back by three and keep their order: with meld_start 3 and g 9,
    // slots 9 to 11 land in 3 to 5 and slots 3 to 8 in 6 to 11. Kinds and marks must turn
    // together, and g must not be below meld_start.
    std::rotate(kinds + meld_start, kinds + g, kinds + g + 3);
    std::rotate(marks + meld_start, marks + g, marks + g + 3);
}

void copy_to_real(TableVars& v, int32_t com) {
    HandRef h = hand_of(v, com);
    std::copy(h.tiles, h.tiles + kHandSlots, real_tiles(v, com));
    std::copy(h.melds, h.melds + kHandSlots, real_marks(v, com));
}

// The target needs of the unmelded slots against the wall; true when they fit.
bool can_complete(const Mahjong& mj, int32_t com) {
    const TableVars& v = mj.vars;
    int32_t first = 3 * meld_count(v.com_naki_flag + 14 * com);
    // Needs are summed per kind first, so a target triplet asks for three available tiles instead
    // of passing three separate tests for one.
    KindCounts need{};
    for (int32_t s = first; s < kHandSlots; ++s) {
        int32_t k = v.com_end[14 * com + s];
        if (!is_kind(k)) {
            return false;
        }
        ++need[k];
    }
    TakeFrom from = taker(v, com);
    for (int32_t k = 1; k < kKindTable; ++k) {
        if (need[k] > 0 && available(mj.wall, k, from) < need[k]) {
            return false;
        }
    }
    return true;
}

// The unmelded target tiles out of the wall into the real hand.
void take_target(Mahjong& mj, int32_t com) {
    // Callers run can_complete first, because nothing here checks that the wall can supply each
    // kind. Melded slots are copied from the visible hand, as their tiles have already left the
    // wall.
    TableVars& v = mj.vars;
    HandRef h = hand_of(v, com);
    int32_t first = 3 * meld_count(h.melds);
    int32_t* real = real_tiles(v, com);
    int32_t* marks = real_marks(v, com);
    std::copy(h.tiles, h.tiles + first, real);
    std::copy(h.melds, h.melds + first, marks);
    TakeFrom from = taker(v, com);
    for (int32_t s = first; s < kHandSlots; ++s) {
        real[s] = take_kind(mj.wall, target_kinds(v, com)[s], from);
        marks[s] = 0;
    }
}

// Picks which of the meld's three slots is flagged as the called tile, by caller and discarder. In
// mode 3, com 0 calling from player 1 gets offset 2; modes other than 3 and 4 get the middle slot.
int32_t called_offset(const TableVars& v, int32_t com) {
    constexpr int32_t kMode3[2][4] = {{1, 2, 1, 0}, {0, 1, 1, 2}};
    constexpr int32_t kMode4[3][4] = {{1, 2, 1, 0}, {0, 1, 2, 1}, {1, 0, 1, 2}};
    int32_t from = std::clamp(v.last_sute_pl, 0, 3);
    if (v.maj_mode == 3 && com < 2) {
        return kMode3[com][from];
    }
    if (v.maj_mode == 4) {
        return kMode4[com][from];
    }
    return 1;
}

// Scores how closely t fits the weights in c; draw_com keeps the lowest. If the target has one 4
// and two 5s, c is 2 and 4, and another 5 scores 3 + 8 + 2 for itself and its neighbour plus 2 for
// the kinds present in the suit, 15 in all, before the random 0 to 3.
int32_t rate_for_com(const TableVars& v, const int32_t* c, int32_t t, Rng& rng) {
    constexpr int32_t kNumber[10] = {-1, 0, 1, 2, 3, 3, 3, 2, 1, 0};
    constexpr int32_t kHonour[8] = {0, 0, 0, 0, 0, 1, 1, 1};
    int32_t k = kind_of(t);
    int32_t n = number_of(k);
    int32_t rate = 0;
    if (v.maj_mode == 3 && k >= 1 && k <= 9) {
        rate = 15 * c[k] - 3;
    } else if (is_number_kind(k)) {
        // The tests on n keep the neighbour lookups inside the suit.
        rate = kNumber[n] + 2 * c[k] + (n > 1 ? c[k - 1] : 0) + (n != 9 ? c[k + 1] : 0);
        int32_t suit = 10 * suit_of(k);
        for (int32_t j = suit + 1; j <= suit + 9; ++j) {
            rate += c[j] > 0 ? 1 : 0;
        }
    } else {
        rate = kHonour[n] + 15 * c[k];
    }
    return rate + rng.below(4);
}

} // namespace

// Rates tile against the counts n of the hand without it. A paying tile gets over 1000, far above
// what the counts can reach, so it beats every other tile, and among paying tiles the larger
// payment wins.
int32_t usefulness(const KindCounts& n, int32_t tile, int32_t payment) {
    if (payment > 0) {
        return payment + 1000;
    }
    int32_t k = kind_of(tile);
    if (is_honour(k)) {
        int32_t present = 0;
        for (int32_t o : kOrphanKinds) {
            present += n[o] > 0 ? 1 : 0;
        }
        return 5 * n[k] + present;
    }
    int32_t v = number_of(k);
    int32_t r = 2 * n[k];
    r += v > 1 ? 2 * n[k - 1] : 0;
    r += v != 9 ? 2 * n[k + 1] : 0;
    r += v > 2 ? 2 * n[k - 2] : 0;
    r += v < 8 ? 2 * n[k + 2] : 0;
    r += v > 3 ? n[k - 3] : 0;
    r += v < 7 ? n[k + 3] : 0;
    // A tile that fills a gap earns extra: holding one 4 and one 6, a 5 gets 2 + 2 for the
    // neighbours and 5 here, 9 in all, with nothing added below since neither held number is odd.
    if (n[k] == 0 && v > 1 && v < 9 && n[k - 1] > 0 && n[k + 1] > 0) {
        r += 5;
    }
    int32_t suit = 10 * suit_of(k);
    for (int32_t odd = 1; odd <= 9; odd += 2) {
        r += n[suit + odd] > 0 ? 1 : 0;
    }
    return r;
}

int32_t draw_player(Mahjong& mj) {
    TableVars& v = mj.vars;
    Rng rng = mj.rng();
    int32_t mode = 0; // 1 keeps the most useful of five, -1 the least
    // The range is 460, so even a threshold of 400 succeeds only about 87 times in 100. Unluck is
    // rolled only after luck has failed.
    if (rng.below(460) < times4(v.my_luck)) {
        mode = 1;
    } else if (rng.below(460) < times4(v.my_unluck)) {
        mode = -1;
    }
    if (mode == 0) {
        return draw_tile(mj.wall);
    }
    KindCounts n{};
    for (int32_t s = 0; s < kHandSlots; ++s) {
        if (is_tile_code(v.my_pre_te[s])) {
            ++n[kind_of(v.my_pre_te[s])];
        }
    }
    Candidates c = draw_candidates(mj.wall, 5);
    int32_t keep = -1;
    int32_t best = 0;
    for (int32_t i = 0; i < c.n; ++i) {
        int32_t r = usefulness(n, c.tiles[i], payment_with(v, kHuman, c.tiles[i], true));
        // The first candidate is always accepted, whatever its rating; after that the strict
        // comparison lets the earlier one win a tie.
        if (keep < 0 || (mode > 0 ? r > best : r < best)) {
            keep = i;
            best = r;
        }
    }
    return keep_one(mj, c, keep);
}

int32_t draw_com(Mahjong& mj, int32_t com) {
    TableVars& v = mj.vars;
    if (!valid_com(v, com)) {
        return kListEnd;
    }
    Rng rng = mj.rng();
    if (v.com_is_tenpai[com] != 0) {
        // Unluck 0 always passes and luck 0 never does (luck 100 always does).
        bool unlucky_passes = times4(v.com_unluck[com]) <= rng.below(400);
        bool lucky = times4(v.com_luck[com]) > rng.below(400);
        // Both rolls must succeed before a ready player may choose its tile; otherwise it draws
        // like anyone else.
        if (!(unlucky_passes && lucky)) {
            return draw_tile(mj.wall);
        }
        // Puts the real tiles into the visible hand before the payments are worked out.
        show_com_hand(v, com);
        Candidates c = draw_candidates(mj.wall, 4);
        int32_t keep = -1;
        // Starting at 1 means a candidate must pay more than 1 to be kept. If none does, all four
        // go back and a fresh tile is drawn.
        int32_t best = 1;
        for (int32_t i = 0; i < c.n; ++i) {
            int32_t p = payment_with(v, com, c.tiles[i], true);
            if (p > best) {
                keep = i;
                best = p;
            }
        }
        if (keep >= 0) {
            return keep_one(mj, c, keep);
        }
        keep_one(mj, c, -1);
        return draw_tile(mj.wall);
    }
    // Each target slot weighs 2 and each of the player's last three discards 1. The lowest rated
    // candidate is kept, so a player that is not ready tends to draw tiles unrelated to its
    // target. The two spare entries leave room for the lookup of k + 1.
    int32_t c[kKindTable + 2] = {};
    const int32_t* target = target_kinds(v, com);
    for (int32_t s = 0; s < kHandSlots; ++s) {
        if (is_kind(target[s])) {
            c[target[s]] += 2;
        }
    }
    const int32_t* own = discards_of(v, com);
    int32_t d = discard_count(v, com);
    for (int32_t i = std::max(0, d - 3); i < d; ++i) {
        if (is_tile_code(own[i])) {
            ++c[kind_of(own[i])];
        }
    }
    Candidates cand = draw_candidates(mj.wall, 4);
    if (v.com_lvl[com] == 20) {
        for (int32_t i = 0; i < cand.n; ++i) {
            for (int32_t tries = 0;
                 tries < kWinningRedraws && payment_with(v, kHuman, cand.tiles[i], false) > 0;
                 ++tries) {
                return_tile(mj.wall, cand.tiles[i], rng);
                int32_t again = draw_tile(mj.wall);
                if (again == kListEnd) {
                    break;
                }
                cand.tiles[i] = again;
            }
        }
    }
    int32_t keep = -1;
    int32_t lowest = 0;
    for (int32_t i = 0; i < cand.n; ++i) {
        int32_t r = rate_for_com(v, c, cand.tiles[i], rng);
        if (keep < 0 || r < lowest) {
            keep = i;
            lowest = r;
        }
    }
    return keep_one(mj, cand, keep);
}

int32_t com_discard_slot(Mahjong& mj, int32_t com) {
    if (!valid_com(mj.vars, com)) {
        return 13;
    }
    Rng rng = mj.rng();
    int32_t d = discard_count(mj.vars, com);
    // The chance of discarding from slots 0 to 12 instead of the drawn tile in slot 13 falls as
    // the hand goes on: certain up to 3 discards, 55 in 100 at 10, 30 in 100 after 17.
    int32_t q = d <= 3 ? 100 : d <= 6 ? 70 : d <= 13 ? 55 : d <= 17 ? 40 : 30;
    return rng.below(100) < q ? rng.below(13) : 13;
}

int32_t com_try_pon(Mahjong& mj, int32_t com) {
    TableVars& v = mj.vars;
    int32_t t = v.last_sute;
    if (!valid_com(v, com) || !is_tile_code(t) || v.com_is_tenpai[com] != 0 ||
        discarded_kind(v, com, kind_of(t)) || v.com_do_naki[com] == 0) {
        return 0;
    }
    HandRef h = hand_of(v, com);
    // Slot 11 ends the fourth meld, so a mark there means no further group can be called.
    if (h.melds[11] != 0) {
        return 0;
    }
    int32_t k = kind_of(t);
    int32_t melds = meld_count(h.melds);
    int32_t start = 3 * melds;
    int32_t g = -1;
    // Only a triplet still waiting in the target allows the call; slots before start already
    // belong to melds.
    for (int32_t s = start; s + 2 < kHandSlots; ++s) {
        if (target_kinds(v, com)[s] == k && target_marks(v, com)[s] == kPonMark) {
            g = s;
            break;
        }
    }
    if (g < 0) {
        return 0;
    }
    Rng rng = mj.rng();
    // This roll comes before the wall is checked, so the counter can rise even when the call then
    // fails.
    if (rng.below(2) == 0) {
        ++v.com_te_susunda[com];
    }
    // The player does not hold the other two tiles yet; they come out of the wall at the moment of
    // the call.
    if (available(mj.wall, k, taker(v, com)) < 2) {
        return 0;
    }
    if (melds == 3) {
        v.com_te_susunda[com] = 15;
    }
    h.tiles[start] = t;
    h.tiles[start + 1] = take_kind(mj.wall, k, taker(v, com));
    h.tiles[start + 2] = take_kind(mj.wall, k, taker(v, com));
    for (int32_t j = 0; j < 3; ++j) {
        h.melds[start + j] = kPonMark;
        h.called[start + j] = 0;
    }
    // The order matters: the target group moves into the meld's slots, show_com_hand counts the
    // new marks and refills the slots behind them, and copy_to_real then copies the finished
    // result.
    move_target_group(v, com, g, start);
    show_com_hand(v, com);
    copy_to_real(v, com);
    h.called[start + called_offset(v, com)] = 1;
    return 1;
}

int32_t com_try_chi(Mahjong& mj, int32_t com) {
    TableVars& v = mj.vars;
    int32_t t = v.last_sute;
    if (!valid_com(v, com) || !is_tile_code(t) || v.com_is_tenpai[com] != 0 ||
        discarded_kind(v, com, kind_of(t))) {
        return 0;
    }
    HandRef h = hand_of(v, com);
    int32_t k = kind_of(t);
    int32_t melds = meld_count(h.melds);
    int32_t start = 3 * melds;
    int32_t slot = -1;
    for (int32_t s = start; s < kHandSlots; ++s) {
        int32_t mark = target_marks(v, com)[s];
        if (target_kinds(v, com)[s] == k && mark >= 1 && mark <= 3) {
            // Marks 1 to 3 give the position within a run. A match in the middle ends the search;
            // otherwise the first match at either end is used.
            if (mark == 2) {
                slot = s;
                break;
            }
            if (slot < 0) {
                slot = s;
            }
        }
    }
    if (slot < 0 || v.com_do_naki[com] == 0 || melds >= 4) {
        return 0;
    }
    Rng rng = mj.rng();
    if (rng.below(2) == 0) {
        ++v.com_te_susunda[com];
    }
    int32_t pos = target_marks(v, com)[slot];
    // Works back to the start of the run: a 5 with mark 2 in slot 7 gives low 4 and g 6, so the
    // run is 4, 5, 6 in slots 6 to 8.
    int32_t low = k - (pos - 1);
    int32_t g = slot - (pos - 1);
    if (g < start || g + 2 >= kHandSlots) {
        return 0;
    }
    TakeFrom from = taker(v, com);
    // Both missing tiles are checked before anything is taken, so a refusal leaves the wall and
    // the hand unchanged.
    for (int32_t j = 0; j < 3; ++j) {
        if (low + j != k && available(mj.wall, low + j, from) < 1) {
            return 0;
        }
    }
    // A com_do_naki of 1 calls one time in four, any other non-zero value one time in two.
    bool made = v.com_do_naki[com] == 1 ? rng.below(4) == 0 : rng.below(2) == 0;
    if (!made) {
        return 0;
    }
    if (melds == 3) {
        v.com_te_susunda[com] = 15;
    }
    move_target_group(v, com, g, start);
    for (int32_t j = 0; j < 3; ++j) {
        bool called = low + j == k;
        h.tiles[start + j] = called ? t : take_kind(mj.wall, low + j, from);
        h.melds[start + j] = kChiFirst + j;
        h.called[start + j] = called ? 1 : 0;
    }
    show_com_hand(v, com);
    copy_to_real(v, com);
    return 1;
}

int32_t com_make_ready(Mahjong& mj, int32_t com, int32_t avoid) {
    TableVars& v = mj.vars;
    if (!valid_com(v, com) || !can_complete(mj, com)) {
        return 0;
    }
    // Takes all 14 tiles of the finished target, so removing any one unmelded tile leaves a hand
    // that waits at least for that tile's kind.
    take_target(mj, com);
    int32_t* real = real_tiles(v, com);
    const int32_t* marks = real_marks(v, com);
    int32_t first = 3 * meld_count(marks);
    Rng rng = mj.rng();
    int32_t best_slot = -1;
    int32_t best_rate = 0;
    // Tries two random tiles to remove, possibly the same one twice, and keeps the better. The
    // first try always sets best_slot.
    for (int try_no = 0; try_no < 2; ++try_no) {
        int32_t j = first + rng.below(kHandSlots - first);
        int32_t shown[kHandSlots];
        std::copy(real, real + kHandSlots, shown);
        shown[j] = kEmptySlot;
        std::sort(shown + first, shown + kHandSlots);
        Waits w = hand_waits(shown, marks);
        int32_t furiten = is_furiten(w, discards_of(v, com), kDiscardsPerPlayer) ? 1 : 0;
        int32_t avoided = is_tile_code(avoid) && w.has(kind_of(avoid)) ? 1 : 0;
        // Furiten or a wait on the avoided kind outweighs several waits: three waits with furiten
        // rate -7 and lose to a single wait without either, which rates 1.
        int32_t rate = w.n - 10 * (furiten + avoided);
        if (best_slot < 0 || rate > best_rate) {
            best_slot = j;
            best_rate = rate;
        }
    }
    return_tile(mj.wall, real[best_slot], rng);
    // The last tile fills the hole before slot 13 is emptied; when best_slot is 13 itself, this
    // changes nothing and the next line clears it.
    real[best_slot] = real[13];
    real[13] = kEmptySlot;
    std::sort(real + first, real + kHandSlots);
    HandRef h = hand_of(v, com);
    std::copy(real, real + kHandSlots, h.tiles);
    std::copy(marks, marks + kHandSlots, h.melds);
    return 1;
}

// Like com_make_ready, but no tile is given back, so the visible hand ends up complete with 14
// tiles. On 0 nothing has been taken.
int32_t com_fill_hand(Mahjong& mj, int32_t com) {
    TableVars& v = mj.vars;
    if (!valid_com(v, com) || !can_complete(mj, com)) {
        return 0;
    }
    take_target(mj, com);
    HandRef h = hand_of(v, com);
    std::copy(real_tiles(v, com), real_tiles(v, com) + kHandSlots, h.tiles);
    std::copy(real_marks(v, com), real_marks(v, com) + kHandSlots, h.melds);
    return 1;
}

void show_com_hand(TableVars& v, int32_t com) {
    if (com < 0 || com > 2) {
        return;
    }
    HandRef h = hand_of(v, com);
    if (v.com_is_tenpai[com] != 0) {
        std::copy(real_tiles(v, com), real_tiles(v, com) + kHandSlots, h.tiles);
        std::copy(real_marks(v, com), real_marks(v, com) + kHandSlots, h.melds);
        return;
    }
    const int32_t* kinds = target_kinds(v, com);
    // Before the player is ready, the unmelded slots show the target kinds as tile codes, so kind
    // 25 becomes 250. No tile leaves the wall for this, and slot 13 is left as it is.
    for (int32_t s = 3 * meld_count(h.melds); s < 13; ++s) {
        h.tiles[s] = is_kind(kinds[s]) ? kinds[s] * 10 : kEmptySlot;
    }
}

void flip_dora(Mahjong& mj) {
    TableVars& v = mj.vars;
    int32_t at = 0;
    while (at < 12 && v.dora[at] != kListEnd) {
        ++at;
    }
    int32_t ura_at = 0;
    while (ura_at < 12 && v.dora_ura[ura_at] != kListEnd) {
        ++ura_at;
    }
    // Both lists must have room, so neither grows without the other.
    if (at >= 12 || ura_at >= 12) {
        return;
    }
    int32_t favoured = -1;
    int32_t trials = 0;
    for (int32_t i = 0; i < com_count(v); ++i) {
        // Level 33 ends the search at once; between levels 41 and 24 the last matching player is
        // favoured.
        if (v.com_lvl[i] == 33) {
            favoured = i;
            trials = 9;
            break;
        }
        if (v.com_lvl[i] == 41 || v.com_lvl[i] == 24) {
            favoured = i;
            trials = v.com_lvl[i] == 41 ? 4 : 6;
        }
    }
    Rng rng = mj.rng();
    int32_t indicator = draw_tile(mj.wall);
    // Counts the favoured player's target slots whose kind is one above the indicator's. With
    // nobody favoured trials is 0, so this is never called with an index of -1.
    auto liking = [&v, favoured](int32_t tile) {
        int32_t n = 0;
        for (int32_t s = 0; s < kHandSlots; ++s) {
            n += v.com_end[14 * favoured + s] == kind_of(tile) + 1 ? 1 : 0;
        }
        return n;
    };
    for (int32_t i = 0; i < trials && indicator != kListEnd; ++i) {
        int32_t trial = draw_tile(mj.wall);
        if (trial == kListEnd) {
            break;
        }
        // The loser goes back into the wall at once, and a tie keeps the indicator already held.
        if (liking(trial) > liking(indicator)) {
            return_tile(mj.wall, indicator, rng);
            indicator = trial;
        } else {
            return_tile(mj.wall, trial, rng);
        }
    }
    int32_t ura = draw_tile(mj.wall);
    v.dora[at] = indicator;
    // The end mark moves along with the list; a list that has just filled slot 11 has none, so
    // readers must also stop at 12.
    if (at + 1 < 12) {
        v.dora[at + 1] = kListEnd;
    }
    v.dora_ura[ura_at] = ura;
    if (ura_at + 1 < 12) {
        v.dora_ura[ura_at + 1] = kListEnd;
    }
}

} // namespace tovrel::mahjong
