/*
 * Converts string operands between UTF-8 source text and stored Shift-JIS bytes.
 * parse_string_operand picks the form: an event stem is looked up, raw: gives just the bytes
 * written, and a bare literal gets a terminating zero. parse_quoted handles both quoted forms,
 * sending the text between escapes through to_sjis. format_string_operand goes the other way and
 * falls back to \x escapes for bytes that would not survive the trip as text.
 */
#include "asm/string_literals.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "vm/event_names.h"

#include <cstdio>

namespace tovrel::asm_text {
namespace {

// 0 marks bytes that cannot start a sequence: continuation bytes, C0 and C1, which could only
// encode ASCII in overlong form, and F5 upward.
size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The code point of one whole UTF-8 sequence, or -1.
long code_point(std::string_view seq) {
    size_t length = seq.empty() ? 0 : utf8_length(static_cast<unsigned char>(seq[0]));
    if (length == 0 || length != seq.size()) {
        return -1;
    }
    // Indexed by length, this keeps the payload bits of the lead byte: E3 81 82 gives 3, then 3 *
    // 64 + 1 = 193, then 193 * 64 + 2 = 12354, which is U+3042.
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    long cp = static_cast<unsigned char>(seq[0]) & kLeadMask[length];
    for (size_t i = 1; i < length; ++i) {
        auto c = static_cast<unsigned char>(seq[i]);
        if ((c & 0xC0) != 0x80) {
            return -1;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    return cp;
}

std::string hex_byte(unsigned char c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
    return buffer;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The contents of a quoted literal: escapes give single bytes, the rest is
// UTF-8 converted to Shift-JIS.
Parsed<std::string> parse_quoted(std::string_view token) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') {
        return parse_error<std::string>("bad string operand '" + std::string(token) + "'");
    }
    std::string_view body = token.substr(1, token.size() - 2);
    std::string out;
    std::string_view::size_type run = 0;
    // Converts the plain text since the last escape. It has to run before the escape's own byte is
    // added, or the order would change: ab\ncd appends ab, then the newline, then cd.
    auto flush = [&](size_t end) {
        Parsed<std::string> part = to_sjis(body.substr(run, end - run));
        out += part.value;
        return part.error;
    };
    for (size_t i = 0; i < body.size();) {
        if (body[i] != '\\') {
            ++i;
            continue;
        }
        if (std::string error = flush(i); !error.empty()) {
            return parse_error<std::string>(error);
        }
        // A backslash at the very end of the body yields '\0', which the switch turns down as an
        // unknown escape.
        char e = i + 1 < body.size() ? body[i + 1] : '\0';
        size_t used = 2;
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
        case '"':
            out += e;
            break;
        case 'x': {
            int high = i + 2 < body.size() ? hex_digit(body[i + 2]) : -1;
            int low = i + 3 < body.size() ? hex_digit(body[i + 3]) : -1;
            if (high < 0 || low < 0) {
                return parse_error<std::string>("\\x needs two hex digits");
            }
            // The byte goes in unconverted, so \x82\xA0 writes a two-byte Shift-JIS character
            // directly.
            out += static_cast<char>(high * 16 + low);
            used = 4;
            break;
        }
        default:
            return parse_error<std::string>("unknown escape \\" + std::string(1, e));
        }
        i += used;
        run = i;
    }
    if (std::string error = flush(body.size()); !error.empty()) {
        return parse_error<std::string>(error);
    }
    return parsed(std::move(out));
}

// One stored character written as UTF-8, when it converts and converts back.
bool append_as_utf8(std::string& out, std::string_view sjis_char) {
    // The way back is checked because several stored codes can map to one character; only the code
    // that utf8_to_cp932 would choose may be printed as text.
    std::optional<std::string> utf8 = cp932_to_utf8(sjis_char);
    // C1 controls would print invisibly; they are escaped instead.
    if (!utf8 || code_point(*utf8) < 0xA0 || utf8_to_cp932(*utf8) != sjis_char) {
        return false;
    }
    out += *utf8;
    return true;
}

} // namespace

Parsed<std::string> to_sjis(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += utf8[i++];
            continue;
        }
        size_t length = utf8_length(lead);
        // substr stops at the end of the text, so a sequence cut short has the wrong size and
        // code_point rejects it. A length of 0 is narrowed to one byte and rejected too.
        std::string_view seq = utf8.substr(i, length == 0 ? 1 : length);
        long cp = code_point(seq);
        if (cp < 0) {
            return parse_error<std::string>("invalid UTF-8");
        }
        std::optional<std::string> sjis = utf8_to_cp932(seq);
        if (!sjis) {
            char name[24];
            std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(cp));
            return parse_error<std::string>("character '" + std::string(seq) + "' (" + name +
                                            ") has no Shift-JIS form");
        }
        out += *sjis;
        i += length;
    }
    return parsed(std::move(out));
}

Parsed<std::string> parse_string_operand(std::string_view token) {
    if (token.starts_with("event:")) {
        std::string_view stem = token.substr(6);
        const EventName* event = find_event(stem);
        if (!event) {
            return parse_error<std::string>("unknown event stem '" + std::string(stem) + "'");
        }
        return parsed(std::string(event->name) + '\0');
    }
    if (token.starts_with("raw:")) {
        return parse_quoted(token.substr(4));
    }
    Parsed<std::string> text = parse_quoted(token);
    if (text.ok()) {
        text.value += '\0';
    }
    return text;
}

std::string format_string_operand(std::string_view bytes) {
    // Plain needs exactly one zero, at the very end. The bytes a, b, 0 become "ab", but a, 0, b,
    // 0, an empty string or one without a zero take the raw form, where zeros appear as \x00.
    bool plain = !bytes.empty() && bytes.find('\0') == bytes.size() - 1;
    std::string_view body = plain ? bytes.substr(0, bytes.size() - 1) : bytes;
    std::string out = plain ? "\"" : "raw:\"";
    for (size_t i = 0; i < body.size();) {
        auto c = static_cast<unsigned char>(body[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else if (c >= 0x80 &&
                       append_as_utf8(out, body.substr(i, sjis::char_length(body, i)))) {
                // Steps over the whole character, and the continue avoids the single step at the
                // bottom of the loop.
                i += sjis::char_length(body, i);
                continue;
            } else {
                // Only this one byte is escaped, even if it led a longer character; the next byte
                // is then looked at afresh.
                out += hex_byte(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

} // namespace tovrel::asm_text
