/*
 * Reads a signed decimal number from the start of a text and clamps it to the int32 range.
 */
#include "base/decimal.h"

namespace tovrel {

int32_t decimal_prefix(std::string_view text) {
    size_t i = 0;
    auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && is_space(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // One above INT32_MAX, so that -2147483648 can still be reached.
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Clamping at each digit keeps long input from overflowing the 64-bit value: "99999999999"
        // ends as 2147483647, and with a minus as -2147483648.
        if (magnitude > kLimit) {
            magnitude = kLimit;
        }
    }
    if (negative) {
        return static_cast<int32_t>(-magnitude);
    }
    return static_cast<int32_t>(magnitude > INT32_MAX ? INT32_MAX : magnitude);
}

} // namespace tovrel
