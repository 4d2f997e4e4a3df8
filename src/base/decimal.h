// The C library's decimal reading of a text's start, as settings and scripts
// use it: leading white space, an optional sign, digits.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovrel {

// 0 when the text does not start with a number; values beyond the int32 range
// give the nearest limit.
int32_t decimal_prefix(std::string_view text);

} // namespace tovrel
