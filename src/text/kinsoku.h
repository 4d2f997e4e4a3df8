// The kinsoku sets: characters that may not start or end a line.
#pragma once

#include <string_view>

namespace tovrel {

// The default sets, Shift-JIS.
std::string_view default_line_start_forbidden();
std::string_view default_line_end_forbidden();

// Whether the character at pos belongs to the set: at least two bytes remain
// from pos and they occur in the set as one double-byte character, so
// single-byte characters never belong.
bool in_kinsoku_set(std::string_view set, std::string_view text, size_t pos);

} // namespace tovrel
