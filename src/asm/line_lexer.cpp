/*
 * Walks the line once, skipping spaces and cutting out views until the line or a comment ends;
 * ends_token decides where a token stops, except inside quotes.
 */
#include "asm/line_lexer.h"

namespace tovrel::asm_text {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool ends_token(char c) {
    return is_space(c) || c == ';' || c == '=';
}

} // namespace

Parsed<std::vector<std::string_view>> lex_line(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (is_space(c)) {
            ++i;
            continue;
        }
        if (c == ';') {
            break;
        }
        if (c == '=') {
            tokens.push_back(line.substr(i, 1));
            ++i;
            continue;
        }
        size_t start = i;
        // A quote does not end a token, so a prefix stays in one view with its literal: raw:"a;b"
        // is a single token.
        while (i < line.size() && !ends_token(line[i])) {
            if (line[i] != '"') {
                ++i;
                continue;
            }
            // A literal may sit inside a token (raw:"..."); it ends at an unescaped quote.
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Skips the escaped character too, so \" does not close the literal; a backslash
                // at the end of the line leads to the error below.
                if (line[i] == '\\') {
                    ++i;
                }
            }
            if (i >= line.size()) {
                return parse_error<std::vector<std::string_view>>("unterminated string");
            }
            ++i;
        }
        tokens.push_back(line.substr(start, i - start));
    }
    return parsed(std::move(tokens));
}

} // namespace tovrel::asm_text
