// String operands: UTF-8 literals with escapes, stored as Shift-JIS bytes.
#pragma once

#include "asm/parsed.h"

#include <string>
#include <string_view>

namespace tovrel::asm_text {

// UTF-8 text to Shift-JIS; the message names the first character that has no
// Shift-JIS form.
Parsed<std::string> to_sjis(std::string_view utf8);

// The bytes a string operand stores, the terminating NUL included:
//   "text"      the text in Shift-JIS plus a NUL
//   raw:"text"  exactly the bytes written, no NUL added
//   event:stem  the event name of that stem plus a NUL
Parsed<std::string> parse_string_operand(std::string_view token);

// The operand text for stored bytes: "..." when they end in their only NUL,
// raw:"..." otherwise.
std::string format_string_operand(std::string_view bytes);

} // namespace tovrel::asm_text
