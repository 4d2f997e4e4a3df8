// The payments of an exhaustive draw between ready and not-ready players.
#pragma once

#include "mahjong/table_vars.h"

#include <cstdint>

namespace tovrel::mahjong {

// Moves the payments into the scores; 1 when the dealer is ready.
int32_t draw_game_payments(TableVars& v);

} // namespace tovrel::mahjong
