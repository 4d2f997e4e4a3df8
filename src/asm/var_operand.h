// Variable references: prefix operators, sigil, name or hash, type and lookup
// hint, as in "-++@score@GAME:int/3" or "_{0x1234ABCD}:str/-2".
#pragma once

#include "asm/parsed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel::asm_text {

struct VarOperand {
    uint16_t flags = 0;
    uint32_t hash = 0;
    std::optional<int16_t> hint; // not written: 0, or a local's declared slot
};

// Array-element instructions carry the element kind and a subscript count.
bool is_element_instruction(uint16_t opcode);

Parsed<VarOperand> parse_var_operand(std::string_view token, bool element);

// The structured form when the flags have one, else var:FLAGS:HASH:HINT.
std::string format_var_operand(uint16_t flags, uint32_t hash, int16_t hint, bool element);

} // namespace tovrel::asm_text
