// How Shift-JIS names and texts of the settings store are written as UTF-8
// text: readable where they convert both ways, "%XX" for every byte that would
// break a line, a name or a file name, or that does not convert.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

enum class EscapeFor {
    Value,    // after "=": line breaks, control bytes and "%"
    Name,     // before "=": also "=" and a leading ";", "#" or "["
    PathPart, // a file or folder name: also "/", "\" and a leading "."
};

std::string escape_settings_text(std::string_view sjis, EscapeFor use);
// The Shift-JIS bytes back; text that does not convert stays as it is.
std::string unescape_settings_text(std::string_view text);

} // namespace tovrel
