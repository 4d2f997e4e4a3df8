// Integer and floating literals of the assembly language.
#pragma once

#include "asm/parsed.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel::asm_text {

// A decimal or 0x-hex integer, optionally negative, for a signed field of the
// given width; hex may also be written as the field's unsigned bit pattern.
Parsed<int64_t> parse_signed(std::string_view text, int bits);

// The same for an unsigned field: 0 up to 2^bits - 1.
Parsed<int64_t> parse_unsigned(std::string_view text, int bits);

// A decimal floating literal or raw:0xHHHHHHHH, as IEEE single bits.
Parsed<uint32_t> parse_float(std::string_view text);

// The shortest decimal that reads back to the same bits, else raw:.
std::string format_float(uint32_t bits);

std::string hex32(uint32_t value); // "0x1234ABCD"

} // namespace tovrel::asm_text
