// The computer players: draws bent by luck, discards, the calls their target
// hands need, becoming ready, and the player's own draws bent by luck.
#pragma once

#include "mahjong/mahjong.h"

#include <cstdint>

namespace tovrel::mahjong {

// How much a tile helps a hand whose per-kind counts are n; a tile that
// completes the hand rates its payment + 1000.
int32_t usefulness(const KindCounts& n, int32_t tile, int32_t payment);

int32_t draw_player(Mahjong& mj);
int32_t draw_com(Mahjong& mj, int32_t com);
int32_t com_discard_slot(Mahjong& mj, int32_t com);
int32_t com_try_pon(Mahjong& mj, int32_t com);
int32_t com_try_chi(Mahjong& mj, int32_t com);
int32_t com_make_ready(Mahjong& mj, int32_t com, int32_t avoid);
int32_t com_fill_hand(Mahjong& mj, int32_t com);
void show_com_hand(TableVars& v, int32_t com);
// One dora and one ura indicator, the dora one favouring some levels.
void flip_dora(Mahjong& mj);

inline int32_t com_count(const TableVars& v) {
    return v.maj_mode == 2 ? 1 : (v.maj_mode == 3 ? 2 : 3);
}

} // namespace tovrel::mahjong
