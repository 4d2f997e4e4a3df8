/*
 * Finds where names end and turns variable and function names into 32-bit hashes. A scanner
 * returns an end position, and the hashing functions compare it with the token's size to reject
 * trailing characters. Accepted text goes through hash_of, which converts it to Shift-JIS first,
 * so the hash covers those bytes and not the UTF-8 of the source. A hash written in braces skips
 * both steps and is only parsed as a number.
 */
#include "asm/symbol_names.h"

#include "asm/number_literals.h"
#include "asm/string_literals.h"
#include "storage/name_hash.h"

#include <string>

namespace tovrel::asm_text {
namespace {

size_t name_part_end(std::string_view text, size_t pos) {
    while (pos < text.size() && is_name_char(text[pos])) {
        ++pos;
    }
    return pos;
}

Parsed<uint32_t> hash_of(std::string_view text) {
    Parsed<std::string> sjis = to_sjis(text);
    if (!sjis.ok()) {
        return parse_error<uint32_t>(sjis.error);
    }
    return parsed(name_hash(sjis.value));
}

} // namespace

Parsed<uint32_t> braced_hash(std::string_view braced) {
    if (braced.size() < 2 || braced.front() != '{' || braced.back() != '}') {
        return parse_error<uint32_t>("bad hash '" + std::string(braced) + "'");
    }
    Parsed<int64_t> hash = parse_unsigned(braced.substr(1, braced.size() - 2), 32);
    if (!hash.ok()) {
        return parse_error<uint32_t>(hash.error);
    }
    return parsed(static_cast<uint32_t>(hash.value));
}

bool is_name_char(char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so such characters pass whole. The
    // cast matters where char is signed and these bytes are negative.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

size_t variable_name_end(std::string_view text, size_t pos) {
    size_t end = name_part_end(text, pos);
    if (end == pos || end >= text.size() || text[end] != '@') {
        return end;
    }
    size_t group_end = name_part_end(text, end + 1);
    // An "@" with no group after it stays outside the name: in "@a@" the end is 2, so
    // variable_hash rejects the token.
    return group_end == end + 1 ? end : group_end;
}

Parsed<uint32_t> variable_hash(std::string_view sigil_and_name) {
    if (sigil_and_name.size() < 2 ||
        variable_name_end(sigil_and_name, 1) != sigil_and_name.size()) {
        return parse_error<uint32_t>("bad variable name '" + std::string(sigil_and_name) + "'");
    }
    std::string qualified(sigil_and_name);
    // The search starts at 1 because the sigil can itself be "@": "@score" becomes
    // "@score@GLOBAL".
    if (qualified.find('@', 1) == std::string::npos) {
        qualified += "@GLOBAL";
    }
    return hash_of(qualified);
}

Parsed<uint32_t> function_hash(std::string_view token) {
    std::string bad = "bad function name '" + std::string(token) + "'";
    if (token.size() < 2 || token[0] != '$') {
        return parse_error<uint32_t>(bad);
    }
    if (token[1] == '{') {
        return braced_hash(token.substr(1));
    }
    if (variable_name_end(token, 1) != token.size()) {
        return parse_error<uint32_t>(bad);
    }
    // Unlike a variable, a function name without a group gets none added.
    return hash_of(token);
}

bool is_label_name(std::string_view name) {
    // A leading digit is refused, but a dot may stand anywhere, even first.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char c : name) {
        if (!is_name_char(c) && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace tovrel::asm_text
