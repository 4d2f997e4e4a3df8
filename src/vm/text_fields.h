// The field rules shared by the string and text-file calls.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovrel {

// Without leading and trailing bytes below 33.
std::string_view trim_control(std::string_view s);
// Without one pair of surrounding double quotes (a lone quote stays).
std::string_view unquote(std::string_view s);
// Cut at the first ";" and at the first "//".
std::string_view cut_comment(std::string_view s);
// The standard decimal conversion of the leading digits after blanks and a
// sign; 0 when there are none, the int32 limits when out of range.
int32_t decimal_value(std::string_view s);

} // namespace tovrel
