// Shift-JIS (code page 932) text handled as bytes: lead-byte test, character
// iteration, single-byte case folding, compare and search by whole characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrel::sjis {

constexpr bool is_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Length in bytes of the character at pos: 2 for a lead byte with a following
// byte, else 1. A lead byte at the very end counts as a character of its own.
inline size_t char_length(std::string_view s, size_t pos) {
    return is_lead_byte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() ? 2 : 1;
}

// Number of characters (not bytes).
size_t char_count(std::string_view s);

// The longest start of s of at most max_bytes bytes that ends on a whole character.
std::string_view cut_to_bytes(std::string_view s, size_t max_bytes);

// Lower-cases the single-byte letters A-Z; double-byte characters are kept whole.
std::string to_lower(std::string_view s);

// Compares by characters, single-byte letters folded to lower case; a double-byte
// character counts as the 16-bit code lead * 256 + trail. Returns <0, 0 or >0.
int compare_nocase(std::string_view a, std::string_view b);

inline bool equals_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compare_nocase(a, b) == 0;
}

// Position of the first occurrence of needle that starts on a character boundary
// of haystack at or after byte position from, or npos.
size_t find(std::string_view haystack, std::string_view needle, size_t from = 0);

// Whether s ends with suffix, the suffix starting on a character boundary.
bool ends_with_nocase(std::string_view s, std::string_view suffix);

// Position of the last occurrence of the single-byte character c that is not
// the trail byte of a double-byte character, or npos.
size_t rfind_byte(std::string_view s, char c);

// A file name without its folders ("\", "/" or ":") and its last extension.
std::string_view file_stem(std::string_view name);

} // namespace tovrel::sjis
