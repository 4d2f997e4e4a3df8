// How far one instruction of a code block reaches, for the disassembler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tovrel::asm_text {

struct InstructionExtent {
    size_t length = 0;     // 0: no instruction starts here (unknown, or cut off by the end)
    bool writable = false; // the assembly language has a form for it; a call with a
                           // filled cache or a negative count has none
};

InstructionExtent measure_instruction(std::span<const uint8_t> code, size_t pos);

} // namespace tovrel::asm_text
