// Winning hands and what they score: readings, fu, yaku, dora and payments.
#include "hand_notation.h"
#include "mahjong/completion.h"
#include "mahjong/evaluation.h"
#include "mahjong/yaku_names.h"

#include <gtest/gtest.h>
#include <string>

namespace tovrel::mahjong::test {
namespace {

using Setup = void (*)(EvalContext&);

// Scores fixed hands and compares them with results worked out by the rules. A case gives the hand
// as text, hand_context turns it into tiles and melds, setup adds the seat, the way of winning,
// riichi and indicators, and evaluate returns the best reading. The later tests look at single
// stages: the completion test, the list of readings, the export to the table variables, the yaku
// list and the building of a context from the table.
struct Case {
    const char* label;
    const char* concealed;
    const char* win;
    std::vector<MeldText> melds;
    Setup setup;
    // In hundreds of points, rounded up once from the whole payment: 2 han 20 fu is 20 x 16 = 320,
    // times 4 is 1280, hence 13 for a non-dealer. Zero means no win.
    int32_t total;
    int32_t fu;
    int32_t han;
    std::vector<int32_t> yaku;    // present, in this order
    std::vector<int32_t> missing; // absent
};

void non_dealer_ron(EvalContext& c) {
    c.seat = 1;
}
void non_dealer_tsumo(EvalContext& c) {
    c.seat = 1;
    c.tsumo = true;
}
void dealer_first_tsumo_with_dora(EvalContext& c) {
    c.seat = 0;
    c.tsumo = true;
    c.first_turn = true;
    // Appending through dora_count keeps the count and the array in step, so a setup can be built
    // on top of another.
    c.dora[c.dora_count++] = 90; // 9m: 1m is dora
}
void pinfu_tsumo_without_tsumo_pinfu(EvalContext& c) {
    non_dealer_tsumo(c);
    c.no_tsumo_pinfu = true;
}
void riichi_ron_dora_2m(EvalContext& c) {
    c.seat = 1;
    c.riichi = 1;
    c.dora[c.dora_count++] = 10; // 1m
}
void riichi_ippatsu_ron_dora_2m(EvalContext& c) {
    riichi_ron_dora_2m(c);
    c.ippatsu = true;
}
void dora_5p(EvalContext& c) {
    c.seat = 1;
    c.dora[c.dora_count++] = 140; // 4p: 5p is dora
}
void riichi_dora_5p(EvalContext& c) {
    dora_5p(c);
    c.riichi = 1;
}

const std::vector<Case>& cases() {
    // The shanpon hand shows how the win changes the fu. By ron the 9s triplet counts as open: 20
    // + 10 for a concealed ron + 8 + 4 + 4 + 4 + 2 for the seat wind pair = 52, rounded up to 60.
    // By tsumo it counts as concealed: 20 + 2 + 8 + 4 + 4 + 8 + 2 = 48, rounded up to 50. In the
    // kan case a kan fills three slots for four tiles, so its first slot counts double: riichi 1 +
    // dora 4 = 5 han.
    static const std::vector<Case> kCases = {
        {"seven pairs with a kind held four times",
         "11112233m4455p6s",
         "6s",
         {},
         non_dealer_ron,
         0,
         0,
         0,
         {},
         {}},
        {"two identical-sequence pairs beat seven pairs",
         "112233m778899p5s",
         "5s",
         {},
         non_dealer_ron,
         52,
         40,
         3,
         {kRyanpeiko},
         {kChitoitsu}},
        {"thirteen orphans on the first draw: no dora, 天和 stacks",
         "19m19p19s1234567z",
         "1m",
         {},
         dealer_first_tsumo_with_dora,
         960,
         30,
         200,
         {kTenho, kKokushi},
         {kDora1}},
        {"shanpon ron opens the completed triplet",
         "111m555p777s22z99s",
         "9s",
         {},
         non_dealer_ron,
         80,
         60,
         4,
         {kSananko, kToitoi},
         {kSuanko}},
        {"the same hand by tsumo is four concealed triplets",
         "111m555p777s22z99s",
         "9s",
         {},
         non_dealer_tsumo,
         320,
         50,
         100,
         {kSuanko},
         {kSananko}},
        {"pinfu tsumo",
         "234m567p23s678s99m",
         "4s",
         {},
         non_dealer_tsumo,
         13,
         20,
         2,
         {kPinfu, kTsumo},
         {}},
        {"pinfu tsumo not allowed by the rules",
         "234m567p23s678s99m",
         "4s",
         {},
         pinfu_tsumo_without_tsumo_pinfu,
         10,
         30,
         1,
         {kTsumo},
         {kPinfu}},
        {"1 han 20 fu scores as 30",
         "345p456s67s88p",
         "8s",
         {{kChiFirst, "234m"}},
         non_dealer_ron,
         10,
         30,
         1,
         {kTanyao},
         {}},
        {"4 han 30 fu non-dealer ron",
         "234m345p34s678s66m",
         "2s",
         {},
         riichi_ron_dora_2m,
         77,
         30,
         4,
         {kRiichi, kPinfu, kTanyao, kDora1},
         {}},
        {"5 han pays a full limit",
         "234m345p34s678s66m",
         "2s",
         {},
         riichi_ippatsu_ron_dora_2m,
         80,
         30,
         5,
         {kRiichi, kIppatsu, kPinfu, kTanyao, kDora1},
         {}},
        {"dora alone makes no win",
         "456p789s56s99p",
         "7s",
         {{kChiFirst, "123m"}},
         dora_5p,
         0,
         0,
         0,
         {},
         {}},
        {"a kan's first slot counts a dora twice",
         "234m678m345s9s",
         "9s",
         {{kClosedKanMark, "5555p"}},
         riichi_dora_5p,
         80,
         50,
         5,
         {kRiichi, kDora4},
         {kDora3}},
    };
    return kCases;
}

TEST(Evaluation, HandsScoreAsTheRulesSay) {
    for (const Case& c : cases()) {
        EvalContext ctx = hand_context(c.concealed, c.win, c.melds);
        c.setup(ctx);
        Evaluation e = evaluate(ctx);
        SCOPED_TRACE(c.label);
        EXPECT_EQ(e.total, c.total);
        // Without a win there is no fu, han or yaku to compare.
        if (c.total == 0) {
            continue;
        }
        EXPECT_EQ(e.fu, c.fu);
        EXPECT_EQ(e.han, c.han);
        size_t next = 0;
        // Walks the found yaku once and advances on each match, so expected names must appear in
        // the given order but others may stand between them.
        for (int32_t i = 0; i < e.yaku.count && next < c.yaku.size(); ++i) {
            next += e.yaku.entries[i].name == c.yaku[next] ? 1 : 0;
        }
        EXPECT_EQ(next, c.yaku.size()) << "yaku missing or out of order";
        for (int32_t y : c.missing) {
            EXPECT_FALSE(e.yaku.has(y)) << kYakuNames[static_cast<size_t>(y)];
        }
    }
}

TEST(Evaluation, KindHeldFourTimesIsNeitherSevenPairsNorComplete) {
    EvalContext ctx = hand_context("11112233m4455p6s", "6s");
    // Both functions must agree: four 1m are not two pairs, and no split into sets fits either.
    EXPECT_FALSE(is_complete(ctx.tiles, ctx.melds));
    EXPECT_EQ(build_readings(ctx).n, 0);
}

TEST(Evaluation, BothReadingsAreBuiltAndTheHigherPaymentWins) {
    EvalContext ctx = hand_context("112233m778899p5s", "5s");
    ctx.seat = 1;
    Readings r = build_readings(ctx);
    ASSERT_EQ(r.n, 2);
    EXPECT_EQ(r.list[0].type, ReadingType::Standard);
    EXPECT_EQ(r.list[1].type, ReadingType::SevenPairs);
    // 25 x 16 = 400, times 4 is 1600 points, well below the 52 of the standard reading, which
    // therefore has to be chosen.
    EXPECT_EQ(r.list[1].total, 16) << "25 fu 2 han";
    EXPECT_EQ(evaluate(ctx).total, std::max(r.list[0].total, r.list[1].total));
    EXPECT_EQ(r.list[2].fu, 0) << "the list ends with an empty entry";
}

TEST(Evaluation, DealerPaymentsAndTheExportedResult) {
    EvalContext ctx = hand_context("19m19p19s1234567z", "1m");
    dealer_first_tsumo_with_dora(ctx);
    Evaluation e = evaluate(ctx);
    TableVars v;
    export_result(v, e);
    EXPECT_EQ(v.yaku_no[0], kTenho);
    EXPECT_EQ(v.yaku_no[1], kKokushi);
    // The exported list ends with -1 after the last yaku.
    EXPECT_EQ(v.yaku_no[2], -1);
    EXPECT_EQ(v.yaku_han[1], 100);
    EXPECT_EQ(v.yaku_score, 960);
    // A dealer's tsumo is paid in equal parts by three players, 960 / 3 = 320, so both share
    // fields hold the same amount.
    EXPECT_EQ(v.yaku_score_ko, 320);
    EXPECT_EQ(v.yaku_score_oya, 320);
    EXPECT_EQ(v.yaku_man_total, 6) << "base 320";
    EXPECT_EQ(v.yaku_is_tumo, 1);
    EXPECT_EQ(v.yaku_my_kaze, 0);
}

TEST(Evaluation, NinthYakuGoesIntoTheEighthEntry) {
    YakuList y;
    // Ten yaku of 1 han: seven keep their entries, and the last three gather in the eighth as
    // kSonota with 3 han, so no han is lost.
    for (int32_t i = 0; i < 10; ++i) {
        y.add(kRiichi, 1);
    }
    EXPECT_EQ(y.count, 8);
    EXPECT_EQ(y.entries[7].name, kSonota);
    EXPECT_EQ(y.entries[7].han, 3);
}

TEST(Evaluation, ContextFollowsTheRuleSwitch) {
    TableVars v;
    // Both lists must end explicitly, since the context counts indicators up to the end mark.
    std::fill(std::begin(v.dora), std::end(v.dora), kListEnd);
    std::fill(std::begin(v.dora_ura), std::end(v.dora_ura), kListEnd);
    v.dora[0] = 10;
    v.dora[1] = 20;
    v.dora_ura[0] = 30;
    v.my_is_reach = 1;
    EXPECT_EQ(context_of(v, kHuman).dora_count, 3) << "all indicators, ura after riichi";
    // With con_en set the count drops from 2 + 1 ura to the first indicator alone; uradora and
    // kandora bring the other two back.
    v.con_en = 1;
    EXPECT_EQ(context_of(v, kHuman).dora_count, 1) << "first only, no ura without the option";
    v.uradora = 1;
    v.kandora = 1;
    EXPECT_EQ(context_of(v, kHuman).dora_count, 3);
    v.maj_mode = 2;
    EXPECT_TRUE(context_of(v, kHuman).red_fives);
}

} // namespace
} // namespace tovrel::mahjong::test
