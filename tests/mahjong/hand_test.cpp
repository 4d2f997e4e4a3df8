// Seats, melds of the player and the checks that look at its hand: riichi,
// kan, waits and furiten.
#include "hand_notation.h"
#include "mahjong/completion.h"
#include "mahjong/hand.h"

#include <gtest/gtest.h>

namespace tovrel::mahjong::test {
namespace {

// Checks seat winds, the melds the player can make, and the questions asked about its hand before
// riichi, kan or ron. with_hand turns text into table variables through hand_context, with melds
// at the front, sorted concealed tiles behind them and the drawn tile in slot 13. The meld
// functions rewrite those same arrays in place, while the checks read them together with flags
// such as my_is_reach. The discard list is emptied so that furiten begins clear.
TableVars with_hand(std::string_view concealed, std::string_view drawn,
                    const std::vector<MeldText>& melds = {}) {
    TableVars v;
    EvalContext ctx = hand_context(concealed, drawn, melds);
    std::copy(ctx.tiles, ctx.tiles + 14, v.my_pre_te);
    std::copy(ctx.melds, ctx.melds + 14, v.my_naki_flag);
    std::fill(std::begin(v.my_sute), std::end(v.my_sute), kListEnd);
    return v;
}

TEST(Hand, SeatWindsFollowTheDealerAndTheRotation) {
    struct Case {
        int32_t mode, tatioya, mawari;
        std::array<int32_t, 3> com;
        int32_t me;
    };
    // In mode 4 a wind is (seat - tatioya - mawari) mod 4 with the player as seat 3: for 2 and 1,
    // computer player 0 gets -3 mod 4 = 1 and the player gets 0. In mode 3 the player sits third,
    // and tatioya 3 also means the player. Mode 2 uses just the winds 0 and 2.
    const Case cases[] = {
        {4, 0, 0, {0, 1, 2}, 3}, {4, 1, 0, {3, 0, 1}, 2}, {4, 2, 1, {1, 2, 3}, 0},
        {3, 0, 0, {0, 1, 9}, 2}, {3, 3, 0, {1, 2, 9}, 0}, {3, 1, 1, {1, 2, 9}, 0},
        {2, 0, 0, {0, 9, 9}, 2}, {2, 1, 0, {2, 9, 9}, 0}, {2, 0, 1, {2, 9, 9}, 0},
    };
    for (const Case& c : cases) {
        TableVars v;
        v.maj_mode = c.mode;
        v.tatioya = c.tatioya;
        v.ba_mawari = c.mawari;
        // A 9 that survives set_seats shows that the seat is not in use in this mode.
        std::fill(std::begin(v.com_kaze), std::end(v.com_kaze), 9);
        set_seats(v);
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.tatioya << " " << c.mawari);
        EXPECT_EQ(v.my_kaze, c.me);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(v.com_kaze[i], c.com[i]) << i;
        }
    }
}

TEST(Hand, PonChiAndKanBuildTheirMelds) {
    // Pon of a 5p that the computer player 1 discarded, in mode 4.
    TableVars v = with_hand("55p123m789s1122z6s", "");
    v.last_sute_pl = 1;
    // 152 joins the two 5p from the hand in slots 0 to 2. The middle slot is flagged because
    // player 1 sits opposite the player, seat 3.
    ASSERT_TRUE(make_pon(v, kHuman, 152));
    for (int32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(kind_of(v.my_pre_te[s]), 15);
        EXPECT_EQ(v.my_naki_flag[s], kPonMark);
        EXPECT_EQ(v.my_naki_flag2[s], s == 1 ? 1 : 0) << "the tile from the player opposite";
    }
    EXPECT_TRUE(std::is_sorted(v.my_pre_te + 3, v.my_pre_te + 14));
    EXPECT_TRUE(is_tile_code(v.my_pre_te[13])) << "fourteen tiles until the discard";
    EXPECT_FALSE(make_pon(v, kHuman, 370)) << "no tiles of that kind";

    // Chi of 2m with 3m 4m in the hand, after a pon.
    TableVars c = with_hand("34m789s1122z66s", "", {{kPonMark, "555p"}});
    // The new meld goes behind the existing one, in slots 3 to 5. Its marks count 1, 2, 3, and the
    // claimed 2m keeps its own code 21.
    ASSERT_TRUE(make_chi(c, kHuman, 21, 2));
    EXPECT_EQ(c.my_naki_flag[3], 1);
    EXPECT_EQ(c.my_naki_flag[5], 3);
    EXPECT_EQ(c.my_pre_te[3], 21);
    EXPECT_EQ(c.my_naki_flag2[3], 1);
    EXPECT_EQ(kind_of(c.my_pre_te[5]), 4);

    // A closed kan with the drawn tile, then an added kan on the pon.
    TableVars k = with_hand("777z55p123m789s1z", "7z", {});
    // The return value tells the kinds of kan apart: 1 for a closed one, 0 for one added to a pon
    // or made on a discard. Slot 13 is emptied for the replacement tile.
    ASSERT_EQ(make_kan(k, kHuman, k.my_pre_te[13]), 1);
    EXPECT_EQ(k.my_pre_te[0], 370);
    EXPECT_EQ(k.my_naki_flag[2], kClosedKanMark);
    EXPECT_EQ(k.my_pre_te[13], kEmptySlot);
    EXPECT_EQ(k.kan_kazu, 1);
    EXPECT_EQ(k.is_kan_cyokugo, 1);
    TableVars a = with_hand("123m789s1122z", "5p", {{kPonMark, "555p"}});
    ASSERT_EQ(make_kan(a, kHuman, a.my_pre_te[13]), 0);
    EXPECT_EQ(a.my_naki_flag[0], kOpenKanMark);
    EXPECT_EQ(a.my_pre_te[13], kEmptySlot);
    // A kan on a discard, the fourth of a player with three: no kan after it.
    TableVars d =
        with_hand("111z", "",
                  {{kClosedKanMark, "5555p"}, {kClosedKanMark, "2222s"}, {kOpenKanMark, "9999m"}});
    d.my_pre_te[13] = kEmptySlot;
    d.kan_kazu = 3;
    // Player 2 sits just before the player, so the flag goes on the first slot of the meld, slot 9
    // after three earlier melds.
    d.last_sute_pl = 2;
    ASSERT_EQ(make_kan(d, kHuman, 313), 0);
    EXPECT_EQ(d.my_naki_flag[9], kOpenKanMark);
    EXPECT_EQ(d.my_naki_flag2[9], 1);
    // The count turns to -1 instead of 4.
    EXPECT_EQ(d.kan_kazu, -1);
}

TEST(Hand, RiichiMarksTheDiscardsThatStayReady) {
    // Discarding the 5z in slot 13 leaves the waits on 1z and 2z; discarding the 1m in slot 0
    // breaks a sequence. An open chi rules riichi out, a closed kan does not.
    TableVars v = with_hand("123m456p789s1122z", "5z");
    EXPECT_EQ(check_riichi(v), 1);
    EXPECT_EQ(v.reach_sel_stat[13], 1);
    EXPECT_EQ(v.reach_sel_stat[0], 0);
    TableVars open = with_hand("456p789s1122z", "5z", {{kChiFirst, "123m"}});
    EXPECT_EQ(check_riichi(open), 0);
    TableVars closed_kan = with_hand("456p789s1122z", "5z", {{kClosedKanMark, "1111m"}});
    EXPECT_EQ(check_riichi(closed_kan), 1);
}

TEST(Hand, KanInRiichiOnlyWhenTheWaitsStay) {
    TableVars same = with_hand("111m456p789s2233z", "1m");
    same.my_is_reach = 1;
    EXPECT_EQ(check_kan(same, 0), 1);
    // 1112m waits on 2m with 111 as a set and on 3m with 11 as the pair. A kan uses up all the 1m,
    // so the second wait is lost. Without riichi that is allowed.
    TableVars changed = with_hand("1112m345p789s666s", "1m");
    changed.my_is_reach = 1;
    EXPECT_EQ(check_kan(changed, 0), 0) << "2m and 3m would become 2m alone";
    changed.my_is_reach = 0;
    EXPECT_EQ(check_kan(changed, 0), 1);
    changed.is_haitei = 1;
    EXPECT_EQ(check_kan(changed, 1), 0) << "never on the last tile";
    TableVars none = with_hand("123m456p789s2233z", "5z");
    EXPECT_EQ(check_kan(none, 1), 0);
}

TEST(Hand, WaitsAndFuriten) {
    TableVars v = with_hand("123m456p789s1122z", "");
    Waits w = hand_waits(v.my_pre_te, v.my_naki_flag);
    ASSERT_EQ(w.n, 2);
    EXPECT_EQ(w.kinds[0], 31);
    EXPECT_EQ(w.kinds[1], 32);
    EXPECT_FALSE(is_furiten(w, v.my_sute, 40));
    v.my_sute[0] = 90;
    // 322 is a third copy of 2z whose code is not in the hand, so furiten goes by kind. The 9m
    // before it is no wait and does no harm.
    v.my_sute[1] = 322;
    EXPECT_TRUE(is_furiten(w, v.my_sute, 40));
    // Six pairs and a lone 3z, so 3z is the one wait.
    TableVars seven = with_hand("1133m5577p99s113z", "");
    EXPECT_EQ(hand_waits(seven.my_pre_te, seven.my_naki_flag).n, 1) << "the single of seven pairs";
}

} // namespace
} // namespace tovrel::mahjong::test
