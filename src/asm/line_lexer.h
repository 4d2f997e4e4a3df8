// Splits one line of assembly into tokens: whitespace separates, "=" stands
// alone, ";" starts a comment, and string literals keep their spaces and ";".
#pragma once

#include "asm/parsed.h"

#include <string_view>
#include <vector>

namespace tovrel::asm_text {

// The tokens are views into the line.
Parsed<std::vector<std::string_view>> lex_line(std::string_view line);

} // namespace tovrel::asm_text
