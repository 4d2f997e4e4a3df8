// The mahjong engine's state: the working copies of the table's variables,
// the wall and the last evaluation, which the variables do not hold.
#pragma once

#include "mahjong/evaluation.h"
#include "mahjong/rng.h"
#include "mahjong/table_vars.h"
#include "mahjong/wall.h"

#include <cstdint>
#include <vector>

namespace tovrel::mahjong {

struct Mahjong {
    Mahjong() = default;
    Mahjong(const Mahjong&) = delete;
    Mahjong& operator=(const Mahjong&) = delete;

    TableVars vars;
    Wall wall;
    Evaluation result;
    // The generator's state: the engine's own, or the scripts' in the program.
    uint32_t own_random = 1;
    uint32_t* random_state = &own_random;
    // The player's difficulty setting (0-4).
    int32_t difficulty = 0;
    // Lookup hints of the variables, one per entry of the exchange list.
    std::vector<uint8_t> hints;

    Rng rng() { return Rng{random_state}; }
};

} // namespace tovrel::mahjong
