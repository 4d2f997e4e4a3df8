// The runtime library's pseudo-random generator (values 0 to 32767) over a
// state that the owner keeps; the shipped program shares the scripts' state.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tovrel::mahjong {

struct Rng {
    uint32_t* state;

    int32_t next() {
        *state = *state * 214013u + 2531011u;
        return static_cast<int32_t>((*state >> 16) & 0x7FFF);
    }
    // random mod n; 0 when n is not positive.
    int32_t below(int32_t n) { return n > 0 ? next() % n : 0; }
};

// 4 x a script's weight, saturated, for the comparisons with random numbers.
inline int32_t times4(int32_t weight) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{weight} * 4, INT32_MIN, INT32_MAX));
}

} // namespace tovrel::mahjong
