// Messages of the runtime are written in the sources as UTF-8 literals and used
// inside the runtime as Shift-JIS, like every other text.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

// A UTF-8 literal of ours as Shift-JIS. Every such literal is representable.
std::string sjis_text(std::string_view utf8_literal);

// printf with a UTF-8 format of ours; %s arguments are Shift-JIS already.
std::string sjis_format(const char* utf8_format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tovrel
