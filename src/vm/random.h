// The runtime library's pseudo-random generator: values 0 to 32767.
#pragma once

#include "vm/general_state.h"

#include <cstdint>

namespace tovrel {

inline constexpr int32_t kRandomMax = 32767;

inline void seed_random(GeneralState& g, uint32_t seed) {
    g.random_state = seed;
}

inline int32_t next_random(GeneralState& g) {
    g.random_state = g.random_state * 214013u + 2531011u;
    return static_cast<int32_t>((g.random_state >> 16) & 0x7FFF);
}

} // namespace tovrel
