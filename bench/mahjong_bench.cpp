// The mahjong engine: evaluating complete hands with all their readings
// (goal: under 20 us each) and whole computer-player turns, a draw bent by
// luck, a discard and the other players' call decisions (goal: under 1 ms).
#include "mahjong/com_players.h"
#include "mahjong/completion.h"
#include "mahjong/evaluation.h"
#include "mahjong/luck_dealer.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {
using namespace tovrel::mahjong;

EvalContext context(const std::vector<int32_t>& codes) {
    EvalContext ctx;
    std::fill(std::begin(ctx.melds), std::end(ctx.melds), 0);
    std::copy(codes.begin(), codes.end(), ctx.tiles);
    ctx.seat = 1;
    ctx.riichi = 1;
    ctx.dora[ctx.dora_count++] = 10;
    return ctx;
}

// Hands of several readings: identical sequences that are also seven pairs,
// a pure run of one suit, four triplets, a pinfu hand.
const std::vector<EvalContext>& hands() {
    static const std::vector<EvalContext> kHands = {
        context({10, 11, 20, 21, 30, 31, 170, 171, 180, 181, 190, 191, 250, 251}),
        context({10, 11, 12, 20, 30, 40, 50, 60, 70, 80, 90, 91, 92, 50}),
        context({20, 21, 30, 31, 40, 41, 50, 51, 60, 61, 70, 71, 80, 81}),
        context({20, 30, 40, 90, 91, 150, 160, 170, 220, 230, 260, 270, 280, 240}),
    };
    return kHands;
}

void BM_EvaluateCompleteHand(benchmark::State& state) {
    const std::vector<EvalContext>& h = hands();
    size_t i = 0;
    for (auto _ : state) {
        Evaluation e = evaluate(h[i++ % h.size()]);
        benchmark::DoNotOptimize(e);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_EvaluateCompleteHand);

void BM_WaitsOfAReadyHand(benchmark::State& state) {
    EvalContext ctx = hands()[1];
    ctx.tiles[13] = kEmptySlot;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hand_waits(ctx.tiles, ctx.melds));
    }
}
BENCHMARK(BM_WaitsOfAReadyHand);

struct Table {
    Mahjong mj;
    explicit Table(int32_t ready_com) {
        TableVars& v = mj.vars;
        v.maj_mode = 4;
        std::fill(std::begin(v.com_sute), std::end(v.com_sute), kListEnd);
        std::fill(std::begin(v.my_sute), std::end(v.my_sute), kListEnd);
        for (int32_t i = 0; i < 3; ++i) {
            v.com_lvl[i] = 20 + 7 * i;
            v.com_tuyosa[i] = 3;
            v.com_luck[i] = 100;
            v.com_do_naki[i] = 2;
        }
        Rng rng = mj.rng();
        build_wall(mj.wall, 4, rng);
        deal_by_luck(mj);
        for (int32_t s = 0; s < 13; ++s) {
            v.my_pre_te[s] = draw_tile(mj.wall);
        }
        v.my_pre_te[13] = kEmptySlot;
        std::sort(v.my_pre_te, v.my_pre_te + 13);
        if (ready_com >= 0 && com_make_ready(mj, ready_com, kListEnd) == 1) {
            v.com_is_tenpai[ready_com] = 1;
        }
        for (int32_t i = 0; i < 3; ++i) {
            show_com_hand(v, i);
        }
    }
    // One turn of a computer player; the drawn tile goes back so that the
    // wall never runs out.
    void turn(int32_t com) {
        TableVars& v = mj.vars;
        int32_t t = draw_com(mj, com);
        int32_t slot = com_discard_slot(mj, com);
        v.last_sute = slot == 13 ? t : v.com_pre_te[14 * com + slot];
        v.last_sute_pl = com;
        for (int32_t other = 0; other < 3; ++other) {
            if (other != com && com_try_pon(mj, other) == 0) {
                com_try_chi(mj, other);
            }
        }
        Rng rng = mj.rng();
        return_tile(mj.wall, t, rng);
    }
};

void BM_ComputerTurn(benchmark::State& state) {
    Table table(-1);
    int32_t com = 0;
    for (auto _ : state) {
        table.turn(com);
        com = (com + 1) % 3;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ComputerTurn);

// A ready player with full luck rates four candidates by evaluation each draw.
void BM_ReadyComputerTurn(benchmark::State& state) {
    Table table(0);
    for (auto _ : state) {
        table.turn(0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadyComputerTurn);

// A whole hand: a new wall, the deal by luck, then turns of the three computer
// players and the player until 70 tiles are drawn. Items are hands.
void BM_WholeHand(benchmark::State& state) {
    Mahjong mj;
    TableVars& v = mj.vars;
    v.maj_mode = 4;
    for (int32_t i = 0; i < 3; ++i) {
        v.com_lvl[i] = 1 + 13 * i;
        v.com_tuyosa[i] = 3;
        v.com_luck[i] = 50;
    }
    for (auto _ : state) {
        std::fill(std::begin(v.com_sute), std::end(v.com_sute), kListEnd);
        std::fill(std::begin(v.com_naki_flag), std::end(v.com_naki_flag), 0);
        std::fill(std::begin(v.com_is_tenpai), std::end(v.com_is_tenpai), 0);
        Rng rng = mj.rng();
        build_wall(mj.wall, 4, rng);
        deal_by_luck(mj);
        for (int32_t s = 0; s < 13; ++s) {
            v.my_pre_te[s] = draw_tile(mj.wall);
        }
        v.my_pre_te[13] = kEmptySlot;
        for (int32_t i = 0; i < 3; ++i) {
            show_com_hand(v, i);
        }
        for (int32_t drawn = 0; drawn < 70; ++drawn) {
            int32_t who = drawn % 4;
            if (who == 3) {
                benchmark::DoNotOptimize(draw_player(mj));
                continue;
            }
            int32_t t = draw_com(mj, who);
            if (v.com_is_tenpai[who] == 0 && drawn > 40 && com_make_ready(mj, who, t) == 1) {
                v.com_is_tenpai[who] = 1;
            }
            int32_t slot = com_discard_slot(mj, who);
            v.last_sute = slot == 13 ? t : v.com_pre_te[14 * who + slot];
            v.last_sute_pl = who;
            for (int32_t other = 0; other < 3; ++other) {
                if (other != who && com_try_pon(mj, other) == 0) {
                    com_try_chi(mj, other);
                }
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_WholeHand);

} // namespace

BENCHMARK_MAIN();
