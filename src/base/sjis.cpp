/*
 * Walks text from its start in steps of char_length, because a trail byte can have the value of a
 * letter, a backslash or another single-byte character, and only the walk tells them apart.
 * Comparison reduces each character to one number through code_at. The functions that return views
 * point into the caller's text, which must outlive them; to_lower returns a copy.
 */
#include "base/sjis.h"

namespace tovrel::sjis {
namespace {

unsigned fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The character at pos as one code: folded byte or lead * 256 + trail.
unsigned code_at(std::string_view s, size_t pos, size_t len) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (len == 1) {
        return fold(b0);
    }
    // A len of 2 from char_length guarantees that pos + 1 exists. Bytes 83 5C give 0x835C, above
    // every single-byte code.
    return (b0 << 8) | static_cast<unsigned char>(s[pos + 1]);
}

} // namespace

size_t char_count(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += char_length(s, i)) {
        ++n;
    }
    return n;
}

std::string_view cut_to_bytes(std::string_view s, size_t max_bytes) {
    size_t end = 0;
    // With bytes 41 83 5C and max_bytes 2, end stops at 1, since the next character would reach 3.
    while (end < s.size() && end + char_length(s, end) <= max_bytes) {
        end += char_length(s, end);
    }
    return s.substr(0, end);
}

std::string to_lower(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size();) {
        size_t len = char_length(out, i);
        // Trail bytes may lie in the range of A-Z; folding one would turn the character into
        // another.
        if (len == 1) {
            out[i] = static_cast<char>(fold(static_cast<unsigned char>(out[i])));
        }
        i += len;
    }
    return out;
}

int compare_nocase(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        size_t la = char_length(a, i);
        size_t lb = char_length(b, j);
        unsigned ca = code_at(a, i, la);
        unsigned cb = code_at(b, j, lb);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        i += la;
        j += lb;
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

size_t find(std::string_view haystack, std::string_view needle, size_t from) {
    if (needle.empty()) {
        return from <= haystack.size() ? from : std::string_view::npos;
    }
    size_t i = 0;
    // A from inside a double-byte character moves on to the next boundary: from 1 in 83 5C 41
    // starts the search at 2.
    while (i < from && i < haystack.size()) {
        i += char_length(haystack, i);
    }
    for (; i + needle.size() <= haystack.size(); i += char_length(haystack, i)) {
        if (haystack.compare(i, needle.size(), needle) == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    if (suffix.size() > s.size()) {
        return false;
    }
    size_t start = s.size() - suffix.size();
    size_t i = 0;
    while (i < start) {
        i += char_length(s, i);
    }
    // The walk oversteps start when the suffix would begin on a trail byte: for 83 5C and suffix
    // 5C, start is 1 but i ends at 2.
    return i == start && equals_nocase(s.substr(start), suffix);
}

size_t rfind_byte(std::string_view s, char c) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size(); i += char_length(s, i)) {
        if (s[i] == c) {
            found = i;
        }
    }
    return found;
}

std::string_view file_stem(std::string_view name) {
    size_t start = 0;
    for (size_t i = 0; i < name.size(); i += char_length(name, i)) {
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') {
            start = i + 1;
        }
    }
    std::string_view base = name.substr(start);
    // Searching only after the last separator keeps a dot in a folder name from counting: "a.b/c"
    // gives "c".
    size_t dot = rfind_byte(base, '.');
    return dot == std::string_view::npos ? base : base.substr(0, dot);
}

} // namespace tovrel::sjis
