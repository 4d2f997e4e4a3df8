/*
 * Turns Shift-JIS bytes into UTF-8 text with "%XX" escapes and back. Escaping chooses one source
 * for the whole string: the UTF-8 form if it round-trips, else the raw bytes with everything from
 * 0x80 up escaped. Unescaping gathers plain text as UTF-8 and converts it whenever a valid escape
 * interrupts it and once at the end; escaped bytes go out unconverted.
 */
#include "shell/settings_escape.h"

#include "base/cp932.h"

#include <optional>

namespace tovrel {
namespace {

bool needs_escape(unsigned char c, size_t pos, EscapeFor use) {
    if (c < 0x20 || c == 0x7F || c == '%') {
        return true;
    }
    switch (use) {
    case EscapeFor::Value:
        return false;
    case EscapeFor::Name:
        // A bare "=" would end the name early when the line is read back, and the leading
        // characters would turn the line into a comment.
        return c == '=' || (pos == 0 && (c == ';' || c == '#' || c == '['));
    case EscapeFor::PathPart:
        // A separator would add a folder level, and a leading dot would allow "." and "..".
        return c == '/' || c == '\\' || (pos == 0 && c == '.');
    }
    return false;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

void append_escaped(std::string& out, unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// The UTF-8 form when it converts back to exactly the same bytes.
std::optional<std::string> faithful_utf8(std::string_view sjis) {
    std::optional<std::string> utf8 = cp932_to_utf8(sjis);
    // CP932 has more than one code for some characters, so converting back can give other bytes;
    // such text is escaped instead.
    if (utf8 && utf8_to_cp932(*utf8) == std::string(sjis)) {
        return utf8;
    }
    return std::nullopt;
}

void flush_literal(std::string& out, std::string& literal) {
    out += to_cp932_or_raw(literal);
    literal.clear();
}

} // namespace

std::string escape_settings_text(std::string_view sjis, EscapeFor use) {
    std::optional<std::string> utf8 = faithful_utf8(sjis);
    std::string_view source = utf8 ? std::string_view(*utf8) : sjis;
    std::string out;
    for (size_t i = 0; i < source.size(); ++i) {
        auto c = static_cast<unsigned char>(source[i]);
        if (needs_escape(c, i, use) || (!utf8 && c >= 0x80)) {
            append_escaped(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescape_settings_text(std::string_view text) {
    std::string out;
    std::string literal; // UTF-8 between escapes
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the "%": a final "%4" or a "%zz" stays plain text.
        bool whole = text[i] == '%' && i + 2 < text.size();
        int high = whole ? hex_digit(text[i + 1]) : -1;
        int low = whole ? hex_digit(text[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            flush_literal(out, literal);
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            literal += text[i];
        }
    }
    flush_literal(out, literal);
    return out;
}

} // namespace tovrel
