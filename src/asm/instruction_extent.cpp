/*
 * Measures one instruction from its opcode and, for strings, type lists and tables, from the count
 * in front of the variable part; a call whose second word is not zero is measured but marked as
 * not writable.
 */
#include "asm/instruction_extent.h"

#include "base/le.h"
#include "vm/opcodes.h"

namespace tovrel::asm_text {

InstructionExtent measure_instruction(std::span<const uint8_t> code, size_t pos) {
    if (code.size() - pos < 2) {
        return {};
    }
    const OpcodeInfo* info = find_opcode(load_u16le(&code[pos]));
    if (!info) {
        return {};
    }
    size_t left = code.size() - pos - 2;
    size_t size = fixed_operand_size(info->layout);
    if (left < size) {
        return {};
    }
    const uint8_t* p = code.data() + pos + 2;
    bool writable = true;
    switch (info->layout) {
    case OperandLayout::Str:
        size += load_u16le(p);
        break;
    case OperandLayout::Types:
    case OperandLayout::Table: {
        auto count = static_cast<int16_t>(load_u16le(p));
        if (count < 0) {
            return {}; // the interpreter's reading of it is not ours to guess
        }
        size += static_cast<size_t>(count) * (info->layout == OperandLayout::Table ? 4 : 1);
        break;
    }
    case OperandLayout::Call:
        writable = load_u32le(p + 4) == 0;
        break;
    default:
        break;
    }
    // The earlier check only made the count readable; this one covers the tail it announces, so 3
    // table entries need 12 bytes more.
    if (left < size) {
        return {};
    }
    return {2 + size, writable};
}

} // namespace tovrel::asm_text
