/*
 * Finds who is ready when a hand ends without a winner, looks up the payment by the number of
 * players and of ready ones, and applies it to the scores.
 */
#include "mahjong/draw_game.h"

#include "mahjong/completion.h"

namespace tovrel::mahjong {
namespace {

struct Exchange {
    int32_t mode;
    int32_t ready;
    int32_t pays;
    int32_t receives;
};

// Each row balances: with four players and one ready, three pay 10 and one receives 30.
constexpr Exchange kExchanges[] = {
    {2, 1, 15, 15}, {3, 1, 15, 30}, {3, 2, 30, 15}, {4, 1, 10, 30}, {4, 2, 15, 15}, {4, 3, 30, 10},
};

Exchange exchange_for(int32_t mode, int32_t ready) {
    for (const Exchange& e : kExchanges) {
        if (e.mode == mode && e.ready == ready) {
            return e;
        }
    }
    // With nobody or everybody ready no row matches, so no score changes.
    return {mode, ready, 0, 0};
}

} // namespace

int32_t draw_game_payments(TableVars& v) {
    int32_t coms = v.maj_mode == 2 ? 1 : (v.maj_mode == 3 ? 2 : 3);
    bool player_ready = hand_waits(v.my_pre_te, v.my_naki_flag).n > 0;
    int32_t ready = player_ready ? 1 : 0;
    bool dealer_ready = player_ready && v.my_kaze == 0;
    for (int32_t i = 0; i < coms; ++i) {
        bool r = v.com_is_tenpai[i] != 0;
        ready += r ? 1 : 0;
        dealer_ready |= r && v.com_kaze[i] == 0;
    }
    Exchange e = exchange_for(v.maj_mode, ready);
    // A nonzero in_suv cancels only the gain; players who are not ready still pay.
    int32_t gain = v.in_suv == 0 ? e.receives : 0;
    v.my_score += player_ready ? gain : -e.pays;
    for (int32_t i = 0; i < coms; ++i) {
        v.com_score[i] += v.com_is_tenpai[i] != 0 ? gain : -e.pays;
    }
    return dealer_ready ? 1 : 0;
}

} // namespace tovrel::mahjong
