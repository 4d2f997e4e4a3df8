// Computer players and bent draws: calls only as the target needs, discards,
// becoming ready, and luck.
#include "hand_notation.h"
#include "mahjong/com_players.h"
#include "mahjong/completion.h"

#include <cstring>
#include <gtest/gtest.h>

namespace tovrel::mahjong::test {
namespace {

// Drives the computer players and the luck-bent draws on a fixed table. reset() puts a seeded wall
// and a known target for player 0 into the shared mj, and each test then changes a few table
// variables and calls the engine. The target lives in com_end with its marks in com_endnaki, the
// shown hand in com_pre_te, and a called meld moves to the front of both. Calls and discards
// involve chance, so tests repeat over many rounds and check what may happen at least once or must
// not happen at all.
class ComPlayers : public ::testing::Test {
  protected:
    void SetUp() override { reset(21); }
    // Loops call this with the round number as seed, so a failing round can be replayed.
    // own_random has to be set before mj.rng() is used to build the wall.
    void reset(uint32_t seed) {
        mj.own_random = seed;
        mj.vars = TableVars{};
        TableVars& v = mj.vars;
        v.maj_mode = 4;
        std::fill(std::begin(v.com_sute), std::end(v.com_sute), kListEnd);
        std::fill(std::begin(v.my_sute), std::end(v.my_sute), kListEnd);
        std::fill(std::begin(v.com_pre_te), std::end(v.com_pre_te), kEmptySlot);
        Rng rng = mj.rng();
        build_wall(mj.wall, 4, rng);
        // Player 0: pair 11z, pon 555p, chi 234m, 678s, 999m.
        const int32_t kinds[14] = {31, 31, 15, 15, 15, 2, 3, 4, 26, 27, 28, 9, 9, 9};
        // Marks run parallel to kinds: 0 for the pair, 4 on every tile of a triplet, and 1, 2, 3
        // along a sequence.
        const int32_t marks[14] = {0, 0, 4, 4, 4, 1, 2, 3, 1, 2, 3, 4, 4, 4};
        std::copy(kinds, kinds + 14, v.com_end);
        std::copy(marks, marks + 14, v.com_endnaki);
        v.com_do_naki[0] = 2;
        v.com_yuusen = 1;
        // Comes last because the shown hand is made from the target and the wall set up above.
        show_com_hand(v, 0);
    }
    // Player 0 follows player 3 in turn at a table of four, so a chi by player 0 is in order.
    void discard_by_human(int32_t code) {
        mj.vars.last_sute = code;
        mj.vars.last_sute_pl = 3;
    }
    Mahjong mj;
};

TEST_F(ComPlayers, CallsOnlyWhatTheTargetNeedsAndWhatItMayCall) {
    struct Case {
        const char* label;
        int32_t do_naki;
        // Written straight into the first discard slot, so -1 leaves the list empty.
        int32_t own_discard; // -1: none
        int32_t tile;
        bool pon;
        bool may_call;
    };
    // Codes are kind times 10 plus copy: 151 is a 5p, wanted by the target's 555p, 31 is a 3m,
    // wanted by 234m, and 361 is a 6z, which the target lacks. The own discards 152 and 32 are
    // other copies of the offered tile, so the ban must compare kinds, not codes.
    const Case cases[] = {
        {"pon of a target pon", 2, -1, 151, true, true},
        {"no calls at all", 0, -1, 151, true, false},
        {"never a kind it discarded", 2, 152, 151, true, false},
        {"no pon outside the target", 2, -1, 361, true, false},
        {"chi of a target sequence", 2, -1, 31, false, true},
        {"no chi with calls off", 0, -1, 31, false, false},
        {"no chi of a discarded kind", 2, 32, 31, false, false},
    };
    for (const Case& c : cases) {
        int made = 0;
        // A permitted call may still be declined by chance, so one success in 60 seeds is enough,
        // while a forbidden call must fail in all of them.
        for (int round = 0; round < 60; ++round) {
            reset(static_cast<uint32_t>(round));
            mj.vars.com_do_naki[0] = c.do_naki;
            mj.vars.com_sute[0] = c.own_discard;
            discard_by_human(c.tile);
            int32_t r = c.pon ? com_try_pon(mj, 0) : com_try_chi(mj, 0);
            made += r;
            if (r == 1) {
                const int32_t* melds = mj.vars.com_naki_flag;
                // A called 5p goes to slot 0 of its triplet, but a called 3m goes to slot 1
                // because the meld is kept in the order 2m 3m 4m.
                EXPECT_EQ(mj.vars.com_pre_te[c.pon ? 0 : 1], c.tile);
                EXPECT_EQ(melds[0], c.pon ? 4 : 1);
                EXPECT_EQ(mj.vars.com_endnaki[0], c.pon ? 4 : 1) << "the target group moved";
                EXPECT_EQ(kind_of(mj.vars.com_pre_te[2]), mj.vars.com_end[2]);
                // Exactly one of the three meld slots is flagged as the claimed tile.
                EXPECT_EQ(std::count(mj.vars.com_naki_flag2, mj.vars.com_naki_flag2 + 3, 1), 1);
                EXPECT_EQ(mj.vars.com_end2[0], mj.vars.com_pre_te[0]);
            }
        }
        EXPECT_EQ(made > 0, c.may_call) << c.label;
    }
}

TEST_F(ComPlayers, TheFirstThreeDiscardsComeFromTheHand) {
    for (int32_t d = 0; d <= 20; ++d) {
        std::fill(mj.vars.com_sute, mj.vars.com_sute + 40, kListEnd);
        // The 1m codes are only there to give the list a length of d. With 0 to 3 entries all 200
        // picks must be slots 0 to 12; from 4 on, at least one pick must be slot 13, the drawn
        // tile.
        std::fill(mj.vars.com_sute, mj.vars.com_sute + d, 10);
        int from_hand = 0;
        for (int round = 0; round < 200; ++round) {
            from_hand += com_discard_slot(mj, 0) < 13 ? 1 : 0;
        }
        if (d <= 3) {
            EXPECT_EQ(from_hand, 200) << d;
        } else {
            EXPECT_LT(from_hand, 200) << d;
        }
    }
}

TEST_F(ComPlayers, BecomingReadyTakesTheTargetOrNothing) {
    // The unreserved wall without its 9m: the target cannot be completed.
    std::vector<int32_t> nines;
    while (mj.wall.unreserved[9] > 0) {
        nines.push_back(take_kind(mj.wall, 9, TakeFrom::Unreserved));
    }
    // The copies are taken after the 9m tiles are gone, so the byte comparison sees nothing but
    // what com_make_ready does. A failed attempt must leave both the table and the wall untouched.
    TableVars before = mj.vars;
    Wall wall_before = mj.wall;
    EXPECT_EQ(com_make_ready(mj, 0, kListEnd), 0);
    EXPECT_EQ(std::memcmp(&before, &mj.vars, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&wall_before, &mj.wall, sizeof wall_before), 0);

    Rng rng = mj.rng();
    // The target needs three 9m, so the same call can succeed once they are back in the wall.
    for (int32_t t : nines) {
        return_tile(mj.wall, t, rng);
    }
    ASSERT_EQ(com_make_ready(mj, 0, kListEnd), 1);
    const int32_t* hand = mj.vars.com_pre_te;
    EXPECT_EQ(hand[13], kEmptySlot);
    EXPECT_GT(hand_waits(hand, mj.vars.com_naki_flag).n, 0) << "ready";
    // com_end2 and the shown hand must agree once the player is ready, with slot 13 left empty for
    // the next draw.
    EXPECT_TRUE(std::equal(hand, hand + 14, mj.vars.com_end2));
    int32_t filled_kinds = 0;
    for (int32_t s = 0; s < 13; ++s) {
        filled_kinds += is_tile_code(hand[s]) ? 1 : 0;
    }
    EXPECT_EQ(filled_kinds, 13);
}

TEST_F(ComPlayers, LuckBendsAReadyPlayersDrawTowardsAWin) {
    struct Case {
        int32_t luck;
        int32_t unluck;
        bool bent;
    };
    // Luck 100 alone must give the winning tile in all 100 rounds. Equal unluck cancels it, and
    // then the front tile, a 7z that does not win, is drawn as it lies.
    for (Case c : {Case{100, 0, true}, Case{0, 0, false}, Case{100, 100, false}}) {
        int wins = 0;
        for (int round = 0; round < 100; ++round) {
            reset(static_cast<uint32_t>(round));
            TableVars& v = mj.vars;
            EvalContext ready = hand_context("123m456p789s1122z", "");
            std::copy(ready.tiles, ready.tiles + 14, v.com_end2);
            std::fill(v.com_endnaki2, v.com_endnaki2 + 14, 0);
            std::fill(v.com_naki_flag, v.com_naki_flag + 14, 0);
            v.com_is_tenpai[0] = 1;
            v.com_kaze[0] = 1;
            v.is_tumo = 1;
            v.com_luck[0] = c.luck;
            v.com_unluck[0] = c.unluck;
            // The second of the next four tiles wins, the first does not.
            Wall& w = mj.wall;
            auto place = [&w](int32_t at, int32_t kind) {
                // Swapping two undrawn tiles changes their order but not the number of each kind
                // left, so the wall's counts stay right.
                for (int32_t j = w.draw_index; j < w.size; ++j) {
                    if (kind_of(w.tiles[j]) == kind && j != w.draw_index) {
                        std::swap(w.tiles[j], w.tiles[at]);
                        return;
                    }
                }
            };
            place(w.draw_index, 37);
            place(w.draw_index + 1, 31);
            wins += kind_of(draw_com(mj, 0)) == 31 ? 1 : 0;
        }
        EXPECT_EQ(wins, c.bent ? 100 : 0) << c.luck << " " << c.unluck;
    }
}

TEST_F(ComPlayers, ALuckyPlayerKeepsTheMostUsefulOfFive) {
    EXPECT_GT(usefulness(KindCounts{}, 10, 1), 1000);
    for (int round = 0; round < 50; ++round) {
        reset(static_cast<uint32_t>(round));
        TableVars& v = mj.vars;
        v.my_luck = 115;
        v.my_kaze = 1;
        EvalContext ready = hand_context("123m456p789s1122z", "");
        std::copy(ready.tiles, ready.tiles + 14, v.my_pre_te);
        // Of the next five tiles only the fourth wins.
        Wall& w = mj.wall;
        auto wins = [&w](int32_t j) {
            return kind_of(w.tiles[j]) == 31 || kind_of(w.tiles[j]) == 32;
        };
        int32_t spare = w.draw_index + 5;
        // Clears the waits 1z and 2z out of the next five tiles. spare points past those five,
        // skips winning tiles, and moves on after each swap so that a tile just put away is not
        // fetched back.
        for (int32_t j = w.draw_index; j < w.draw_index + 5; ++j) {
            while (wins(spare)) {
                ++spare;
            }
            if (wins(j)) {
                std::swap(w.tiles[j], w.tiles[spare++]);
            }
        }
        for (int32_t j = spare; j < w.size; ++j) {
            if (kind_of(w.tiles[j]) == 32) {
                // Offset 3 is the fourth tile of the five. The search starts at spare, so the
                // cleared tiles are not disturbed otherwise.
                std::swap(w.tiles[j], w.tiles[w.draw_index + 3]);
                break;
            }
        }
        EXPECT_EQ(kind_of(draw_player(mj)), 32);
    }
}

} // namespace
} // namespace tovrel::mahjong::test
