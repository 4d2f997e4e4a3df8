// Targets dealt by luck: complete hands of the mode's tiles for every level,
// the priority player's tiles reserved in the wall.
#include "mahjong/completion.h"
#include "mahjong/luck_dealer.h"

#include <gtest/gtest.h>
#include <map>

namespace tovrel::mahjong::test {
namespace {

// A complete hand of the mode's tiles, with marks that fit their sets.
void expect_valid_target(const TargetHand& t, int32_t mode) {
    // Stops the helper on a wrong length, because the loops below read all 14 slots.
    ASSERT_EQ(t.n, 14);
    KindCounts c{};
    for (int32_t s = 0; s < 14; ++s) {
        ASSERT_TRUE(is_kind(t.kinds[s])) << s;
        ++c[t.kinds[s]];
    }
    // The mode decides how many copies of a kind exist, so a target that is complete in shape can
    // still be impossible to draw.
    for (int32_t k = 1; k <= 37; ++k) {
        EXPECT_LE(c[k], copies_in_set(mode, k)) << "kind " << k;
    }
    EXPECT_TRUE(is_thirteen_orphans(c, 14) || is_seven_pairs(c) || is_standard(c));
    // A single north is still allowed, as thirteen orphans needs one.
    if (mode == 3) {
        EXPECT_LE(c[34], 1) << "no north pair or pon in mode 3";
    }
    for (int32_t s = 0; s < 14; ++s) {
        int32_t m = t.marks[s];
        if (m == 4) {
            ASSERT_LE(s + 2, 13);
            EXPECT_EQ(t.kinds[s + 1], t.kinds[s]);
            EXPECT_EQ(t.kinds[s + 2], t.kinds[s]);
            // Together with the loop's own step this jumps to the slot after the set. Landing on a
            // 2 or 3 there means a sequence without its start, which the last branch reports.
            s += 2;
        } else if (m == 1) {
            ASSERT_LE(s + 2, 13);
            EXPECT_EQ(t.marks[s + 1], 2);
            EXPECT_EQ(t.marks[s + 2], 3);
            EXPECT_EQ(t.kinds[s + 2], t.kinds[s] + 2);
            s += 2;
        } else {
            EXPECT_EQ(m, 0) << "a set begins at " << s;
        }
    }
}

TEST(LuckDealer, EveryLevelBuildsACompleteTargetInEveryMode) {
    uint32_t state = 5;
    Rng rng{&state};
    for (int32_t mode : {2, 3, 4}) {
        // The range includes 0 and 54, one step beyond each end of the levels 1 to 53 dealt in the
        // next test.
        for (int32_t level = 0; level <= 54; ++level) {
            for (int round = 0; round < 40; ++round) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " level " << level);
                expect_valid_target(level_target(rng, mode, level), mode);
                expect_valid_target(build_target(rng, mode, level), mode);
            }
        }
    }
}

TEST(LuckDealer, ThePriorityPlayerIsStrongAndItsTargetIsReserved) {
    Mahjong mj;
    mj.own_random = 3;
    Rng rng = mj.rng();
    int strong_first = 0;
    for (int deal = 0; deal < 200; ++deal) {
        mj.vars.maj_mode = 4;
        mj.vars.com_tuyosa[0] = 1;
        // Strengths of 1, 1000 and 1 should give player 1 the priority almost every time; the
        // bound of 195 in 200 leaves room for a rare other pick.
        mj.vars.com_tuyosa[1] = 1000;
        mj.vars.com_tuyosa[2] = 1;
        for (int32_t i = 0; i < 3; ++i) {
            mj.vars.com_lvl[i] = 1 + (deal + 17 * i) % 53;
        }
        // Reservations belong to one deal, so each deal needs a new wall.
        build_wall(mj.wall, 4, rng);
        deal_by_luck(mj);
        int32_t p = mj.vars.com_yuusen;
        strong_first += p == 1 ? 1 : 0;
        std::map<int32_t, int32_t> reserved;
        std::map<int32_t, int32_t> target;
        for (int32_t j = 0; j < mj.wall.size; ++j) {
            // Adds the 0 or 1 flag of each wall position to its kind, so a target with three 5p
            // must find exactly three reserved 5p.
            reserved[kind_of(mj.wall.tiles[j])] += mj.wall.reserved[j];
        }
        for (int32_t s = 0; s < 14; ++s) {
            // com_end holds 14 slots for each player, so player p starts at 14 * p.
            ++target[mj.vars.com_end[14 * p + s]];
        }
        for (auto [k, n] : target) {
            EXPECT_EQ(reserved[k], n) << "kind " << k;
        }
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(mj.vars.com_is_tenpai[i], 0);
            EXPECT_GE(mj.vars.com_te_susunda[i], 4);
        }
    }
    EXPECT_GE(strong_first, 195);
}

TEST(LuckDealer, DifficultyRaisesProgressOnlyOutsideSurvival) {
    struct Case {
        int32_t in_suv;
        int32_t mode;
        int32_t raise;
    };
    for (Case c : {Case{0, 4, 5}, Case{1, 4, 0}, Case{0, 2, 0}}) {
        std::array<int32_t, 2> progress{};
        for (int32_t d = 0; d < 2; ++d) {
            Mahjong mj;
            // Both runs use the same seed and settings, so the gap in progress between difficulty
            // 0 and 4 comes from the difficulty alone: 5 in ordinary mode 4, nothing in mode 2 or
            // with in_suv set.
            mj.own_random = 99;
            mj.difficulty = d * 4;
            mj.vars.maj_mode = c.mode;
            mj.vars.in_suv = c.in_suv;
            mj.vars.com_tuyosa[0] = 1;
            Rng rng = mj.rng();
            build_wall(mj.wall, c.mode, rng);
            deal_by_luck(mj);
            progress[static_cast<size_t>(d)] = mj.vars.com_te_susunda[0];
        }
        EXPECT_EQ(progress[1] - progress[0], c.raise) << c.in_suv << " " << c.mode;
    }
}

} // namespace
} // namespace tovrel::mahjong::test
