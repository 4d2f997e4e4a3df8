// String calls. Positions and lengths count characters: a Shift-JIS double-byte
// character is one.
#include "base/sjis.h"
#include "vm/call_args.h"
#include "vm/general_calls.h"
#include "vm/text_fields.h"
#include "vm/vm.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tovrel {
namespace {

// Byte offset of character n, or the size when the text is shorter.
size_t offset_of_char(std::string_view s, int64_t n) {
    // When n is at least the number of characters, the walk ends at the end of the text, so the
    // result can be handed to substr directly.
    size_t pos = 0;
    for (int64_t k = 0; k < n && pos < s.size(); ++k) {
        pos += sjis::char_length(s, pos);
    }
    return pos;
}

// compare promises a sign but no particular size, so the result is brought to -1, 0 or 1 before a
// script sees it.
int32_t sign(int c) {
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Steps by whole characters, because the trail byte of a double-byte character can have the value
// of a letter from a to z and must stay as it is. The byte length does not change, which
// string_find relies on.
std::string to_upper(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); i += sjis::char_length(out, i)) {
        if (out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
    }
    return out;
}

// The start counts from 0, and a negative start or count is taken as 0. "ABCDE" with start 1 and
// count 3: from is 1, rest is "BCDE", and its first 3 characters give "BCD". A start past the end
// gives an empty text.
SyscallResult string_mid(const SyscallArgs& call) {
    std::string_view text = text_arg(call, 1);
    int32_t start = int_arg(call, 2);
    int32_t count = int_arg(call, 3);
    size_t from = offset_of_char(text, start < 0 ? 0 : start);
    std::string_view rest = text.substr(from);
    return done_text(call, rest.substr(0, offset_of_char(rest, count < 0 ? 0 : count)));
}

SyscallResult string_left(const SyscallArgs& call) {
    std::string_view text = text_arg(call, 1);
    int32_t n = int_arg(call, 2);
    return done_text(call, text.substr(0, offset_of_char(text, n < 0 ? 0 : n)));
}

// Turns the count into the number of characters to skip from the front: "ABCDE" with 2 has length
// 5, skips 3 and gives "DE". A negative count skips the whole text; a count of the length or more
// skips nothing.
SyscallResult string_right(const SyscallArgs& call) {
    std::string_view text = text_arg(call, 1);
    int64_t n = int_arg(call, 2);
    int64_t length = static_cast<int64_t>(sjis::char_count(text));
    int64_t skip = n < 0 ? length : (n >= length ? 0 : length - n);
    return done_text(call, text.substr(offset_of_char(text, skip)));
}

SyscallResult string_len(const SyscallArgs& call) {
    return done_int(call, static_cast<int32_t>(sjis::char_count(text_arg(call, 1))));
}

// The second argument is compared with the first, not the other way round: ("a", "b") gives 1.
SyscallResult string_cmp(const SyscallArgs& call) {
    return done_int(call, sign(text_arg(call, 2).compare(text_arg(call, 1))));
}

SyscallResult string_icmp(const SyscallArgs& call) {
    return done_int(call, sign(sjis::compare_nocase(text_arg(call, 2), text_arg(call, 1))));
}

// Both texts are raised to upper case first, so case does not matter. The byte offset found is
// then turned into a character position from 0: for one double-byte character followed by "ab",
// searching "B" finds byte 3, with two characters before it, so the result is 2.
SyscallResult string_find(const SyscallArgs& call) {
    std::string text = to_upper(text_arg(call, 1));
    std::string part = to_upper(text_arg(call, 2));
    size_t at = sjis::find(text, part);
    if (at == std::string_view::npos) {
        return done_int(call, -1);
    }
    return done_int(call,
                    static_cast<int32_t>(sjis::char_count(std::string_view(text).substr(0, at))));
}

SyscallResult string_lower(const SyscallArgs& call) {
    return done_text(call, sjis::to_lower(text_arg(call, 1)));
}

SyscallResult string_upper(const SyscallArgs& call) {
    return done_text(call, to_upper(text_arg(call, 1)));
}

SyscallResult string_from_int(const SyscallArgs& call) {
    return done_text(call, std::to_string(int_arg(call, 1)));
}

SyscallResult string_to_int(const SyscallArgs& call) {
    return done_int(call, decimal_value(text_arg(call, 1)));
}

// A comma is below the trail-byte range, so counting bytes is enough. Quotes do not protect a
// comma, and an empty text has one field.
SyscallResult string_field_count(const SyscallArgs& call) {
    std::string_view text = text_arg(call, 1);
    int32_t commas = 0;
    for (char c : text) {
        commas += c == ',';
    }
    return done_int(call, commas + 1);
}

// The index counts from 0; a negative index, or one past the last field, gives an empty text.
SyscallResult string_field(const SyscallArgs& call) {
    std::string_view text = text_arg(call, 1);
    int32_t index = int_arg(call, 2);
    if (index < 0) {
        return done_text(call, "");
    }
    size_t pos = 0;
    for (int32_t k = 0; k < index; ++k) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) {
            return done_text(call, "");
        }
        pos = comma + 1;
    }
    // For the last field find gives npos, and npos - pos is still at least what remains, so substr
    // runs to the end.
    std::string_view field = text.substr(pos, text.find(',', pos) - pos);
    // Blanks go first, as unquote looks at the outermost bytes: the field ' "b c" ' becomes '"b
    // c"' and then 'b c'. Blanks inside the quotes stay.
    return done_text(call, unquote(trim_control(field)));
}

constexpr SyscallRegistration kCalls[] = {
    {"string_mid", string_mid},       {"string_left", string_left},
    {"string_right", string_right},   {"string_len", string_len},
    {"string_cmp", string_cmp},       {"string_icmp", string_icmp},
    {"string_find", string_find},     {"string_lower", string_lower},
    {"string_upper", string_upper},   {"string_from_int", string_from_int},
    {"string_to_int", string_to_int}, {"string_field_count", string_field_count},
    {"string_field", string_field},
};

} // namespace

void register_string_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
