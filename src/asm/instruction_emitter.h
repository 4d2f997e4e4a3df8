// Encodes one instruction line: the opcode and its operands by layout.
#pragma once

#include "vm/opcodes.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrel::asm_text {

struct SourceLine {
    std::string_view source;
    int line = 0;
};

// A jump operand waiting for its label: the i32 at `at` becomes the label's
// offset minus `base`, the end of the operand.
struct LabelUse {
    std::string label;
    size_t at = 0;
    size_t base = 0;
    SourceLine where;
};

// The locals that params and locals declared in the current function.
struct LocalScope {
    std::unordered_map<uint32_t, int16_t> slots; // name hash -> slot
    int next_local = 0;
};

struct CodeBuffer {
    std::vector<uint8_t> code;
    std::vector<LabelUse> label_uses;
    LocalScope locals;
    std::vector<std::string> warnings; // "name:line: warning: ..."
    // The functions named in the sources, by hash: the name in Shift-JIS.
    std::map<uint32_t, std::string> function_names;
};

// Notes the name of a function written as "$name@GROUP" (not "${0x...}").
void note_function_name(CodeBuffer& out, std::string_view token, uint32_t hash);

// Appends the instruction; returns what is wrong with it, or empty.
std::string emit_instruction(CodeBuffer& out, const OpcodeInfo& info,
                             std::span<const std::string_view> operands, SourceLine where);

} // namespace tovrel::asm_text
