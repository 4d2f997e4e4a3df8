// Conversion between Shift-JIS (code page 932) and UTF-8 through iconv, for the
// edges where text leaves the runtime: terminals, host file names, dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

// Empty when the input is not valid in the source encoding.
std::optional<std::string> cp932_to_utf8(std::string_view sjis);
std::optional<std::string> utf8_to_cp932(std::string_view utf8);

// Host names and other outside text: converted when it decodes, else the raw bytes.
inline std::string to_cp932_or_raw(std::string_view utf8) {
    return utf8_to_cp932(utf8).value_or(std::string(utf8));
}
inline std::string to_utf8_or_raw(std::string_view sjis) {
    return cp932_to_utf8(sjis).value_or(std::string(sjis));
}

} // namespace tovrel
