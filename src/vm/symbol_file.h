// The symbol file the assembler writes beside a compiled script file: the
// names of the functions it defines and calls, so that messages can name them.
// "NAME.sym" beside "NAME.tvo"; text, Shift-JIS:
//   TovrelSym1
//   1A2B3C4D $main@GLOBAL
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovrel {

using FunctionNames = std::unordered_map<uint32_t, std::string>;

// A symbol file larger than this is not read.
inline constexpr size_t kMaxSymbolFileBytes = 1 << 20;

std::string encode_symbol_file(const std::vector<std::pair<uint32_t, std::string>>& names);

// Lines that are not "HASH NAME" are skipped; a file without the first line
// is not a symbol file.
std::optional<FunctionNames> decode_symbol_file(std::string_view text);

// "START.TVO" -> "START.sym": the stem with ".sym".
std::string symbol_file_name(std::string_view script_file_name);

} // namespace tovrel
