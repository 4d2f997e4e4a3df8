/*
 * Turns pairs of function hash and name into signed line text and back into a map. The encoder
 * writes fixed-width hashes, and the decoder depends on that width to find the name. A wrong first
 * line rejects the whole text, while a bad later line costs just itself.
 */
#include "vm/symbol_file.h"

#include "base/sjis.h"

#include <charconv>
#include <cstdio>

namespace tovrel {

namespace {
constexpr std::string_view kSignature = "TovrelSym1";
}

std::string encode_symbol_file(const std::vector<std::pair<uint32_t, std::string>>& names) {
    std::string text(kSignature);
    text += '\n';
    for (const auto& [hash, name] : names) {
        char hex[16];
        // Padding to eight digits puts the space at index 8: 0x1A2B becomes "00001A2B ".
        std::snprintf(hex, sizeof hex, "%08X ", hash);
        text += hex;
        text += name;
        text += '\n';
    }
    return text;
}

std::optional<FunctionNames> decode_symbol_file(std::string_view text) {
    size_t end = text.find('\n');
    std::string_view first = text.substr(0, end);
    if (first.ends_with('\r')) {
        first.remove_suffix(1);
    }
    if (first != kSignature) {
        return std::nullopt;
    }
    FunctionNames names;
    // end is the newline that closed the line before, so a last line without a newline is still
    // read.
    while (end != std::string_view::npos) {
        text.remove_prefix(end + 1);
        end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        uint32_t hash = 0;
        auto [after, ec] = std::from_chars(line.data(), line.data() + line.size(), hash, 16);
        size_t at = static_cast<size_t>(after - line.data());
        // Exactly eight hex digits, a space and at least one byte of name are needed. When a hash
        // comes twice, emplace keeps the first name.
        if (ec == std::errc() && at == 8 && line.size() > 9 && line[8] == ' ') {
            names.emplace(hash, std::string(line.substr(9)));
        }
    }
    return names;
}

std::string symbol_file_name(std::string_view script_file_name) {
    return std::string(sjis::file_stem(script_file_name)) + ".sym";
}

} // namespace tovrel
