// The characters whose glyphs start-up renders ahead: 31 marks, 79 hiragana,
// 81 katakana, two quotation marks and the first 2,029 kanji of JIS level 1 in
// Shift-JIS order, 2,222 double-byte characters in all.
#pragma once

#include <string>
#include <vector>

namespace tovrel {

// Each entry is the two Shift-JIS bytes of one character, in list order.
const std::vector<std::string>& startup_characters();

} // namespace tovrel
