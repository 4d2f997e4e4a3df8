// The exhaustive-draw payments by mode and number of ready players.
#include "hand_notation.h"
#include "mahjong/draw_game.h"

#include <gtest/gtest.h>

namespace tovrel::mahjong::test {
namespace {

// Checks how an exhausted hand moves points between ready and unready players. Each case builds a
// table with a ready or scattered hand for the player, flags for the computer players and a
// dealer, then compares score changes from 250 and the return value. The player's readiness has to
// be found from the tiles, while the computer players' is read from com_is_tenpai.
void set_player_hand(TableVars& v, bool ready) {
    EvalContext ctx = hand_context(ready ? "123m456p789s1122z" : "13579m13579p135s", "");
    std::copy(ctx.tiles, ctx.tiles + kHandSlots, v.my_pre_te);
}

TEST(DrawGame, ReadyPlayersArePaidByTheOthers) {
    struct Case {
        int32_t mode;
        bool player_ready;
        std::array<int32_t, 3> com_ready;
        int32_t in_suv;
        int32_t dealer; // 3 the player, 0-2 a computer player
        int32_t my_delta;
        std::array<int32_t, 3> com_delta;
        int32_t result;
    };
    // In mode 4 a pool of 30 is split: one ready player gets 30 and three pay 10, two get 15 each,
    // three get 10 each. With in_suv set the unready player still pays 30 but nobody receives it.
    // The result is 1 exactly in the rows whose dealer is ready.
    const Case cases[] = {
        {2, true, {0, 0, 0}, 0, 3, 15, {-15, 0, 0}, 1},
        {2, false, {0, 0, 0}, 0, 3, 0, {0, 0, 0}, 0},
        {3, true, {0, 0, 0}, 0, 0, 30, {-15, -15, 0}, 0},
        {3, true, {1, 0, 0}, 0, 0, 15, {15, -30, 0}, 1},
        {4, false, {1, 0, 0}, 0, 1, -10, {30, -10, -10}, 0},
        {4, true, {1, 0, 0}, 0, 3, 15, {15, -15, -15}, 1},
        {4, true, {1, 1, 0}, 0, 2, 10, {10, 10, -30}, 0},
        {4, true, {1, 1, 0}, 1, 2, 0, {0, 0, -30}, 0},
        {4, true, {1, 1, 1}, 0, 0, 0, {0, 0, 0}, 1},
        {4, false, {0, 0, 0}, 0, 0, 0, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        TableVars v;
        v.maj_mode = c.mode;
        v.in_suv = c.in_suv;
        set_player_hand(v, c.player_ready);
        // Wind 0 marks the dealer; the others just need a nonzero wind.
        v.my_kaze = c.dealer == 3 ? 0 : 1;
        for (int32_t i = 0; i < 3; ++i) {
            v.com_is_tenpai[i] = c.com_ready[static_cast<size_t>(i)];
            v.com_kaze[i] = c.dealer == i ? 0 : 2;
            v.com_score[i] = 250;
        }
        v.my_score = 250;
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " player " << c.player_ready
                                        << " dealer " << c.dealer);
        EXPECT_EQ(draw_game_payments(v), c.result);
        EXPECT_EQ(v.my_score - 250, c.my_delta);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(v.com_score[i] - 250, c.com_delta[static_cast<size_t>(i)]) << i;
        }
    }
}

} // namespace
} // namespace tovrel::mahjong::test
