// Properties over many random hands and whole hands played by the computer
// players: complete hands always evaluate, and the wall never loses or
// doubles a tile.
#include "mahjong/com_players.h"
#include "mahjong/completion.h"
#include "mahjong/draw_game.h"
#include "mahjong/evaluation.h"
#include "mahjong/luck_dealer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace tovrel::mahjong::test {
namespace {

// A random complete hand: melds at the front, then the pair and sets.
EvalContext random_complete_hand(std::mt19937& gen) {
    EvalContext ctx;
    std::fill(std::begin(ctx.melds), std::end(ctx.melds), 0);
    // Copies used so far for each kind. take() turns the count into the copy digit, so no code is
    // given out twice.
    std::array<int32_t, kKindTable> used{};
    auto pick = [&gen](int32_t n) {
        return static_cast<int32_t>(gen() % static_cast<uint32_t>(n));
    };
    auto random_kind = [&]() {
        int32_t k = 0;
        // Kinds 10, 20 and 30 do not exist, so such picks are thrown again; starting from 0 makes
        // the loop run at least once.
        while (!is_kind(k)) {
            k = 1 + pick(37);
        }
        return k;
    };
    std::vector<int32_t> loose;
    auto take = [&used](int32_t k) { return k * 10 + used[k]++; };
    int32_t melds = pick(3);
    int32_t slot = 0;
    for (int32_t set = 0; set < 4; ++set) {
        bool sequence = pick(2) == 0;
        int32_t k = random_kind();
        if (sequence && (!is_number_kind(k) || number_of(k) > 7)) {
            // A sequence has to start on 1 to 7 of a suit. The highest start is 10 * 2 + 1 + 6 =
            // 27, giving 7s 8s 9s.
            k = 10 * pick(3) + 1 + pick(7);
        }
        // A sequence needs one free copy of each of its kinds. A triplet needs an untouched kind,
        // which also leaves the fourth copy free should it become a kan.
        bool fits = sequence ? used[k] < 4 && used[k + 1] < 4 && used[k + 2] < 4 : used[k] < 1;
        if (!fits) {
            // Cancels the loop's step, so the same set is tried again and the hand still ends with
            // four.
            --set;
            continue;
        }
        int32_t codes[3];
        for (int32_t j = 0; j < 3; ++j) {
            codes[j] = take(sequence ? k + j : k);
        }
        if (set < melds) {
            int32_t mark = sequence ? kChiFirst : (pick(3) == 0 ? kClosedKanMark : kPonMark);
            for (int32_t j = 0; j < 3; ++j) {
                ctx.tiles[slot + j] = is_kan_mark(mark) ? k * 10 + j : codes[j];
                ctx.melds[slot + j] = mark == kChiFirst ? kChiFirst + j : mark;
            }
            // The three slots of a kan show copies 0 to 2. The fourth tile has no slot but must be
            // counted as used, or the pair or a later sequence could take it.
            used[k] += is_kan_mark(mark) ? 1 : 0;
            slot += 3;
        } else {
            loose.insert(loose.end(), codes, codes + 3);
        }
    }
    int32_t p = random_kind();
    // The pair needs two free copies.
    while (used[p] > 2) {
        p = random_kind();
    }
    loose.push_back(take(p));
    loose.push_back(take(p));
    // Any concealed tile can become the winning one this way, so all sorts of waits occur. The
    // rest are sorted afterwards, while the winning tile stays apart in slot 13.
    std::shuffle(loose.begin(), loose.end(), gen);
    int32_t win = loose.back();
    loose.pop_back();
    std::sort(loose.begin(), loose.end());
    for (int32_t code : loose) {
        ctx.tiles[slot++] = code;
    }
    ctx.tiles[13] = win;
    ctx.seat = pick(4);
    ctx.prevailing = pick(4);
    ctx.tsumo = pick(2) == 0;
    ctx.riichi = melds == 0 ? pick(3) : 0;
    return ctx;
}

TEST(PlayProperties, EveryHandTheCompletionTestAcceptsHasAReading) {
    std::mt19937 gen(1234);
    int scored = 0;
    for (int i = 0; i < 20000; ++i) {
        EvalContext ctx = random_complete_hand(gen);
        // Checks the generator as well as is_complete: a hand built from four sets and a pair must
        // be accepted before its readings mean anything.
        ASSERT_TRUE(is_complete(ctx.tiles, ctx.melds));
        Readings r = build_readings(ctx);
        ASSERT_GT(r.n, 0);
        Evaluation e = evaluate(ctx);
        EXPECT_GE(e.total, 0);
        scored += e.total > 0 ? 1 : 0;
    }
    EXPECT_GT(scored, 2000) << "a fair share has a yaku";
    // Random 14 tiles of a wall: the few that complete evaluate too.
    uint32_t state = 77;
    Rng rng{&state};
    for (int i = 0; i < 20000; ++i) {
        Wall w;
        build_wall(w, 4, rng);
        EvalContext ctx;
        std::fill(std::begin(ctx.melds), std::end(ctx.melds), 0);
        std::copy(w.tiles.begin(), w.tiles.begin() + 14, ctx.tiles);
        // Sorts 13 tiles and leaves the last as the winning tile, the layout evaluation expects.
        std::sort(ctx.tiles, ctx.tiles + 13);
        if (is_complete(ctx.tiles, ctx.melds)) {
            EXPECT_GT(build_readings(ctx).n, 0);
        }
    }
}

// Watches the undrawn part of the wall across every engine step: what leaves
// is kept as out, what comes back must have been out.
class Ledger {
  public:
    explicit Ledger(const Wall& w) : before_(undrawn(w)) {}

    // Call after every engine action that may touch the wall, as each call compares with the state
    // left by the one before. Tiles swapped inside the undrawn part cause no difference, since
    // both lists are sorted.
    void step(const Wall& w, const char* what) {
        std::vector<int32_t> now = undrawn(w);
        std::vector<int32_t> left;
        std::vector<int32_t> back;
        std::set_difference(before_.begin(), before_.end(), now.begin(), now.end(),
                            std::back_inserter(left));
        std::set_difference(now.begin(), now.end(), before_.begin(), before_.end(),
                            std::back_inserter(back));
        for (int32_t code : left) {
            EXPECT_EQ(std::count(out_.begin(), out_.end(), code), 0) << what << " " << code;
            out_.push_back(code);
        }
        for (int32_t code : back) {
            auto at = std::find(out_.begin(), out_.end(), code);
            // Gives up before before_ is updated. It returns from this function alone, so the
            // caller has to look for a fatal failure itself.
            ASSERT_NE(at, out_.end()) << what << ": " << code << " came back unseen";
            out_.erase(at);
        }
        before_ = std::move(now);
        std::array<int32_t, kKindTable> undrawn_kinds{};
        std::array<int32_t, kKindTable> unreserved_kinds{};
        // Counts the kinds afresh from the tiles and flags, to catch running counts in the wall
        // that have drifted from them.
        for (int32_t j = w.draw_index; j < w.size; ++j) {
            ++undrawn_kinds[kind_of(w.tiles[j])];
            unreserved_kinds[kind_of(w.tiles[j])] += w.reserved[j] ? 0 : 1;
        }
        EXPECT_EQ(undrawn_kinds, w.undrawn) << what;
        EXPECT_EQ(unreserved_kinds, w.unreserved) << what;
    }
    // Every tile of the set is either undrawn or out, once.
    void expect_all_accounted(const Wall& w) const {
        // Uses the undrawn tiles of the last step, so a step must follow the last change to the
        // wall.
        std::vector<int32_t> all = before_;
        all.insert(all.end(), out_.begin(), out_.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(static_cast<int32_t>(all.size()), w.size);
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    }
    bool is_out(int32_t code) const {
        return std::find(out_.begin(), out_.end(), code) != out_.end();
    }

  private:
    static std::vector<int32_t> undrawn(const Wall& w) {
        std::vector<int32_t> v(w.tiles.begin() + w.draw_index, w.tiles.begin() + w.size);
        // set_difference needs sorted input.
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<int32_t> before_;
    std::vector<int32_t> out_;
};

int32_t discard_count(const int32_t* list) {
    int32_t n = 0;
    while (n < 40 && list[n] != kListEnd) {
        ++n;
    }
    return n;
}

void append(int32_t* list, int32_t capacity, int32_t code) {
    // Leaves room for the end mark, so a list of 40 takes 39 codes and anything further is
    // dropped.
    for (int32_t i = 0; i + 1 < capacity; ++i) {
        if (list[i] == kListEnd) {
            list[i] = code;
            list[i + 1] = kListEnd;
            return;
        }
    }
}

// Real tiles held by the player and the ready computer players, never twice
// and never still in the wall.
void expect_real_tiles_unique(const Mahjong& mj, const Ledger& ledger) {
    const TableVars& v = mj.vars;
    std::vector<int32_t> real;
    for (int32_t s = 0; s < 14; ++s) {
        if (is_tile_code(v.my_pre_te[s])) {
            real.push_back(v.my_pre_te[s]);
        }
    }
    for (int32_t i = 0; i < 40 && v.my_sute[i] != kListEnd; ++i) {
        real.push_back(v.my_sute[i]);
    }
    // Called melds hold discards, which may be the shown tiles of a player not
    // yet ready rather than tiles of the wall.
    for (int32_t c = 0; c < com_count(v); ++c) {
        // Starts behind the called melds, three slots each, and the condition on com_is_tenpai
        // skips players who are not ready.
        for (int32_t s = 3 * meld_count(v.com_endnaki2 + 14 * c); v.com_is_tenpai[c] && s < 14;
             ++s) {
            if (is_tile_code(v.com_end2[14 * c + s])) {
                real.push_back(v.com_end2[14 * c + s]);
            }
        }
    }
    for (int32_t code : real) {
        EXPECT_TRUE(ledger.is_out(code)) << code;
    }
    std::sort(real.begin(), real.end());
    EXPECT_EQ(std::adjacent_find(real.begin(), real.end()), real.end());
}

// Plays one hand from the deal to a win, an empty wall or the last permitted draw, with a ledger
// check after each engine step. The player never calls and always discards its drawn tile, so its
// 13 dealt tiles stay fixed.
void play_hand(uint32_t seed, int32_t mode) {
    Mahjong mj;
    mj.own_random = seed;
    TableVars& v = mj.vars;
    v.maj_mode = mode;
    for (int32_t* list : {v.dora, v.dora_ura}) {
        std::fill(list, list + 12, kListEnd);
    }
    std::fill(std::begin(v.my_sute), std::end(v.my_sute), kListEnd);
    std::fill(std::begin(v.com_sute), std::end(v.com_sute), kListEnd);
    Rng rng = mj.rng();
    int32_t coms = com_count(v);
    for (int32_t i = 0; i < coms; ++i) {
        v.com_lvl[i] = 1 + rng.below(53);
        v.com_tuyosa[i] = 1 + rng.below(10);
        v.com_luck[i] = rng.below(101);
        v.com_unluck[i] = rng.below(101);
    }
    v.my_luck = rng.below(60);
    v.my_unluck = rng.below(60);
    build_wall(mj.wall, mode, rng);
    // The ledger has to see the full wall, so it is made after build_wall and before anything is
    // taken.
    Ledger ledger(mj.wall);
    deal_by_luck(mj);
    ledger.step(mj.wall, "deal by luck");
    for (int32_t s = 0; s < 13; ++s) {
        v.my_pre_te[s] = draw_tile(mj.wall);
    }
    v.my_pre_te[13] = kEmptySlot;
    std::sort(v.my_pre_te, v.my_pre_te + 13);
    for (int32_t i = 0; i < coms; ++i) {
        show_com_hand(v, i);
    }
    flip_dora(mj);
    ledger.step(mj.wall, "deal");
    // Draws left in the hand. The 70 of mode 4 matches 136 tiles less four hands of 13 and 14 set
    // aside.
    v.pi_tumo_nokori = mode == 2 ? 40 : (mode == 3 ? 55 : 70);
    bool over = false;
    while (!over && v.pi_tumo_nokori > 0) {
        // The computer players take seats 0 to coms - 1 and the player the last one, whatever
        // their number. kHuman is used separately to address the player in the engine.
        for (int32_t seat = 0; seat <= coms && !over; ++seat) {
            bool human = seat == coms;
            int32_t who = human ? kHuman : seat;
            int32_t t = human ? draw_player(mj) : draw_com(mj, who);
            ledger.step(mj.wall, human ? "player draw" : "com draw");
            if (t == kListEnd) {
                over = true;
                break;
            }
            --v.pi_tumo_nokori;
            int32_t discard = t;
            if (human) {
                // The drawn tile sits in slot 13 just for the evaluation; clearing it again
                // restores a hand of 13.
                v.my_pre_te[13] = t;
                v.is_tumo = 1;
                if (evaluate_player(v, kHuman).total > 0) {
                    over = true;
                    break;
                }
                v.my_pre_te[13] = kEmptySlot;
            } else if (v.com_is_tenpai[who]) {
                v.com_pre_te[14 * who + 13] = t;
                if (evaluate_player(v, who).total > 0) {
                    over = true;
                    break;
                }
                v.com_pre_te[14 * who + 13] = kEmptySlot;
            } else {
                int32_t own = 0;
                while (own < 40 && v.com_sute[40 * who + own] != kListEnd) {
                    ++own;
                }
                // The attempt waits until the player has made com_te_susunda discards. On success
                // the drawn tile t is discarded and the hand is real from then on; on failure an
                // ordinary discard is chosen, where slot 13 means t and a lower slot a tile of the
                // shown hand.
                if (own >= v.com_te_susunda[who] && com_make_ready(mj, who, t) == 1) {
                    v.com_is_tenpai[who] = 1;
                    ledger.step(mj.wall, "make ready");
                } else {
                    int32_t slot = com_discard_slot(mj, who);
                    discard = slot == 13 ? t : v.com_pre_te[14 * who + slot];
                }
            }
            append(human ? v.my_sute : v.com_sute + 40 * who, 40, discard);
            v.last_sute = discard;
            v.last_sute_pl = who;
            for (int32_t other = 0; other < coms; ++other) {
                if (other != who && v.com_is_tenpai[other] == 0) {
                    int32_t called = com_try_pon(mj, other);
                    // Chi is open just to the next seat: with three computer players, a discard
                    // from the player's seat 3 gives (3 + 1) % 4 = 0. Pon is offered to every
                    // unready computer player.
                    if (called == 0 && other == (seat + 1) % (coms + 1)) {
                        called = com_try_chi(mj, other);
                    }
                    ledger.step(mj.wall, "call");
                    if (called == 1 && human) {
                        // The claimed tile is the last entry, appended a few lines above. It now
                        // belongs to the caller's meld and must leave the discards.
                        v.my_sute[discard_count(v.my_sute) - 1] = kListEnd; // claimed
                    }
                    if (called == 1) {
                        // A discard can be claimed once. The call does not change whose turn comes
                        // next in this loop.
                        break;
                    }
                }
            }
            expect_real_tiles_unique(mj, ledger);
        }
    }
    // Run after a win as well, just to exercise the payments on whatever state the hand ended in.
    draw_game_payments(v);
    ledger.expect_all_accounted(mj.wall);
}

TEST(PlayProperties, FourComputerPlayersPlayRandomWallsToTheEnd) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        for (int32_t mode : {2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
            play_hand(seed, mode);
            // Assertions inside the ledger end only their own function, so this keeps one broken
            // hand from being followed by the remaining ones.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

} // namespace
} // namespace tovrel::mahjong::test
