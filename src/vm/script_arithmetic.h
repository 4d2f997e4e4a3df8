// Integer division and remainder as scripts define them: a zero divisor gives
// the dividend times 10000 (division) or 0 (remainder), and the most negative
// integer divided by -1 stays as it is instead of trapping.
#pragma once

#include <cstdint>

namespace tovrel {

inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t script_int_div(int32_t a, int32_t b) {
    if (b == 0) {
        return wrap_mul(a, 10000);
    }
    if (b == -1) {
        return wrap_sub(0, a);
    }
    return a / b;
}

inline int32_t script_int_mod(int32_t a, int32_t b) {
    return b == 0 || b == -1 ? 0 : a % b;
}

} // namespace tovrel
