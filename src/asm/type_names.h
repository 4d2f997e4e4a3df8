// The names of the value kinds as the assembly language writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrel::asm_text {

// "int", "float", "str", "int[]", "float[]", "str[]" for kinds 0-5; empty otherwise.
std::string_view kind_name(unsigned kind);

std::optional<uint8_t> find_kind(std::string_view name);

} // namespace tovrel::asm_text
