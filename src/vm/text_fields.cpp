/*
 * Cuts and converts pieces of script text byte by byte. The three cutting functions return views
 * into the caller's bytes, so those bytes must outlive the result.
 */
#include "vm/text_fields.h"

#include <cstdint>

namespace tovrel {

std::string_view trim_control(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    // The cast matters where char is signed: the bytes of double-byte characters would be negative
    // there and be trimmed as if below 33.
    while (b < e && static_cast<unsigned char>(s[b]) < 33) {
        ++b;
    }
    // A trail byte is never below 0x40, so this cannot split a character.
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) {
        --e;
    }
    return s.substr(b, e - b);
}

std::string_view unquote(std::string_view s) {
    if (s.size() > 1 && s.front() == '"' && s.back() == '"') {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

std::string_view cut_comment(std::string_view s) {
    // ";" and "/" are below the trail-byte range, so byte search is safe.
    size_t semicolon = s.find(';');
    size_t slashes = s.find("//");
    // npos is the largest value, so the smaller of the two is right even when one mark is missing.
    size_t cut = semicolon < slashes ? semicolon : slashes;
    return cut == std::string_view::npos ? s : s.substr(0, cut);
}

int32_t decimal_value(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Holding the value at 2147483648 keeps the multiplication from overflowing on long digit
        // runs, yet leaves room for INT32_MIN: "-2147483648" comes out exact, while the same
        // digits without a sign become INT32_MAX.
        if (value > int64_t{INT32_MAX} + 1) {
            value = int64_t{INT32_MAX} + 1;
        }
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value);
}

} // namespace tovrel
