/*
 * Reads integer and float literals with std::from_chars and writes floats back as text. Integers
 * go through read_int, which judges only their form and sign, and then in_range, which applies the
 * bounds that parse_signed or parse_unsigned worked out. Floats travel as 32-bit patterns, so
 * format_float can test its own output by passing it through parse_float.
 */
#include "asm/number_literals.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace tovrel::asm_text {
namespace {

struct IntLiteral {
    bool ok = false;
    bool hex = false;
    bool too_big = false;
    int64_t value = 0;
};

IntLiteral read_int(std::string_view text) {
    IntLiteral lit;
    bool negative = !text.empty() && text[0] == '-';
    std::string_view digits = text.substr(negative ? 1 : 0);
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
        lit.hex = true;
    }
    // One sign was taken off above, so a second one, as in --5 or 0x-5, is malformed, and so is an
    // empty text.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') {
        return lit;
    }
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // from_chars runs past all matching digits even on overflow, so stray characters are reported
    // as a bad integer and a long but well-formed number as too big.
    if (end != digits.data() + digits.size()) {
        return lit;
    }
    lit.ok = true;
    // Anything beyond 40 bits fits no field; keeping it out of int64 avoids overflow.
    lit.too_big = ec == std::errc::result_out_of_range || magnitude > (uint64_t{1} << 40);
    if (!lit.too_big) {
        lit.value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    }
    return lit;
}

Parsed<int64_t> in_range(std::string_view text, const IntLiteral& lit, int64_t low, int64_t high,
                         int bits) {
    if (!lit.ok) {
        return parse_error<int64_t>("bad integer '" + std::string(text) + "'");
    }
    if (lit.too_big || lit.value < low || lit.value > high) {
        return parse_error<int64_t>("integer " + std::string(text) + " does not fit in " +
                                    std::to_string(bits) + " bits");
    }
    return parsed(lit.value);
}

bool is_decimal_float(std::string_view text) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            ++digits;
        }
    }
    // The count covers both sides of the point, so "5." and ".5" pass while "." and "-" do not.
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        size_t exponent_digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            ++exponent_digits;
        }
        if (exponent_digits == 0) {
            return false;
        }
    }
    return i == text.size();
}

} // namespace

Parsed<int64_t> parse_signed(std::string_view text, int bits) {
    IntLiteral lit = read_int(text);
    // For 16 bits, decimal stops at 32767 while hex goes up to 0xFFFF, returned as 65535, which
    // the caller narrows to the same bits as -1. The lower bound is -32768 for both.
    int64_t high = lit.hex ? (int64_t{1} << bits) - 1 : (int64_t{1} << (bits - 1)) - 1;
    return in_range(text, lit, -(int64_t{1} << (bits - 1)), high, bits);
}

Parsed<int64_t> parse_unsigned(std::string_view text, int bits) {
    return in_range(text, read_int(text), 0, (int64_t{1} << bits) - 1, bits);
}

Parsed<uint32_t> parse_float(std::string_view text) {
    if (text.starts_with("raw:")) {
        Parsed<int64_t> bits = parse_unsigned(text.substr(4), 32);
        if (!bits.ok()) {
            return parse_error<uint32_t>(bits.error);
        }
        return parsed(static_cast<uint32_t>(bits.value));
    }
    // from_chars would also take inf and nan; this stricter check keeps them out, so such values
    // can be written only with raw:.
    if (!is_decimal_float(text)) {
        return parse_error<uint32_t>("bad floating literal '" + std::string(text) + "'");
    }
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return parse_error<uint32_t>("floating literal " + std::string(text) +
                                     " is out of range (write its bits with raw:)");
    }
    return parsed(std::bit_cast<uint32_t>(value));
}

std::string format_float(uint32_t bits) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::bit_cast<float>(bits));
    std::string text(buffer, result.ptr);
    Parsed<uint32_t> back = parse_float(text);
    // Compares bits, not values, as NaN equals nothing and -0 equals 0. The text "nan" is refused
    // by parse_float, so 0x7FC00000 comes out as raw:0x7FC00000.
    if (back.ok() && back.value == bits) {
        return text;
    }
    return "raw:" + hex32(bits);
}

std::string hex32(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

} // namespace tovrel::asm_text
