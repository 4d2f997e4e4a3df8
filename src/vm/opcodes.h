// The instruction set generated from opcodes.def.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovrel {

enum class Opcode : uint16_t {
#define OP(code, name, mnemonic, layout) name = code,
#include "vm/opcodes.def"
#undef OP
};

// Every opcode's position in opcodes.def: a dense number for dispatch tables.
enum class OpIndex : uint8_t {
#define OP(code, name, mnemonic, layout) name,
#include "vm/opcodes.def"
#undef OP
    Count
};

enum class OperandLayout : uint8_t {
    None,
    Int,
    Float,
    Str,
    Var,
    Rel,
    Call,
    Sys,
    Types,
    Line,
    Table
};

struct OpcodeInfo {
    uint16_t code;
    std::string_view mnemonic;
    OperandLayout layout;
};

inline constexpr OpcodeInfo kOpcodes[] = {
#define OP(code, name, mnemonic, layout) {code, mnemonic, OperandLayout::layout},
#include "vm/opcodes.def"
#undef OP
};

namespace detail {
constexpr bool opcodes_ascending() {
    for (size_t i = 1; i < std::size(kOpcodes); ++i) {
        if (kOpcodes[i - 1].code >= kOpcodes[i].code) {
            return false;
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::opcodes_ascending(), "opcodes.def must list opcodes in ascending order");

// Null for a code that is not an instruction.
const OpcodeInfo* find_opcode(uint16_t code);
const OpcodeInfo* find_mnemonic(std::string_view mnemonic);

// Bytes of a fixed-size operand layout; Str, Types and Table depend on their count.
constexpr size_t fixed_operand_size(OperandLayout layout) {
    switch (layout) {
    case OperandLayout::None:
        return 0;
    case OperandLayout::Int:
    case OperandLayout::Float:
    case OperandLayout::Rel:
        return 4;
    case OperandLayout::Var:
        return 8;
    case OperandLayout::Call:
        return 10;
    case OperandLayout::Sys:
        return 6;
    case OperandLayout::Line:
        return 2;
    case OperandLayout::Str:
    case OperandLayout::Types:
    case OperandLayout::Table:
        return 2; // the count; the rest follows
    }
    return 0;
}

} // namespace tovrel
