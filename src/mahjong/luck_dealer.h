// Dealing by luck: a planned winning hand (target) for every computer player
// from its level, and the priority player whose target tiles are reserved.
#pragma once

#include "mahjong/mahjong.h"

#include <cstdint>

namespace tovrel::mahjong {

// A target hand: kinds and marks (0 pair, 4 pon, 1-3 chi positions).
struct TargetHand {
    int32_t kinds[kHandSlots];
    int32_t marks[kHandSlots];
    int32_t n = 0;
    int32_t riichi = 0;
    int32_t calls = 0;
};

// The target a level builds in a mode (one recipe choice included).
TargetHand build_target(Rng& rng, int32_t mode, int32_t level);
// The recipe of the level itself, without the generic choice.
TargetHand level_target(Rng& rng, int32_t mode, int32_t level);

void deal_by_luck(Mahjong& mj);

} // namespace tovrel::mahjong
