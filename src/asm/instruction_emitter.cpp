/*
 * Turns one instruction, already split into operand strings, into bytes: a 16-bit opcode, then the
 * operands its layout asks for, low byte first. emit_instruction builds an Emitter for a single
 * call; run() checks the operand count, writes the opcode and picks the method for the layout.
 * Those methods append to the shared CodeBuffer and return an error text, empty on success. The
 * buffer also ties instructions together: declarations fill the locals that later variable
 * operands look up, so they have to come first, and jumps to labels leave a zero and a label use
 * to be filled in afterwards.
 */
#include "asm/instruction_emitter.h"

#include "asm/number_literals.h"
#include "asm/string_literals.h"
#include "asm/symbol_names.h"
#include "asm/type_names.h"
#include "asm/var_operand.h"
#include "base/cp932.h"
#include "vm/syscall_catalogue.h"
#include "vm/var_flags.h"

#include <optional>

namespace tovrel::asm_text {
namespace {

constexpr size_t kMaxCount = 32767; // counts are i16

class Emitter {
  public:
    Emitter(CodeBuffer& out, const OpcodeInfo& info, std::span<const std::string_view> operands,
            SourceLine where)
        : out_(out), info_(info), operands_(operands), where_(where) {}

    std::string run();

  private:
    void u8(uint8_t v) { out_.code.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }

    std::string count_operand(std::string_view text);
    std::string int_operand(std::string_view text, int bits);
    std::string str_operand(std::string_view text);
    std::string var_operand(std::string_view text);
    std::string jump_operand(std::string_view text);
    std::string call_operand();
    std::string sys_operand();
    void check_argument_count(std::string_view name, int32_t given);
    std::string types_operand();
    std::string table_operand();

    CodeBuffer& out_;
    const OpcodeInfo& info_;
    std::span<const std::string_view> operands_;
    SourceLine where_;
};

// Operands a layout takes; Types and Table take a list.
std::optional<size_t> operand_count(OperandLayout layout) {
    switch (layout) {
    case OperandLayout::None:
        return 0;
    case OperandLayout::Call:
    case OperandLayout::Sys:
        return 2;
    case OperandLayout::Types:
    case OperandLayout::Table:
        // No fixed number: run() skips its check, and the list methods limit the length
        // themselves.
        return std::nullopt;
    default:
        return 1;
    }
}

// "type:N" for any byte, or a kind name.
Parsed<uint8_t> type_byte(std::string_view text) {
    if (text.starts_with("type:")) {
        Parsed<int64_t> raw = parse_unsigned(text.substr(5), 8);
        return Parsed<uint8_t>{static_cast<uint8_t>(raw.value), raw.error};
    }
    if (std::optional<uint8_t> kind = find_kind(text)) {
        return parsed(*kind);
    }
    return parse_error<uint8_t>("bad type '" + std::string(text) + "'");
}

std::string Emitter::run() {
    std::optional<size_t> count = operand_count(info_.layout);
    // This comes before any byte is written, and it is what makes operands_[0] and operands_[1]
    // valid to index in the methods below.
    if (count && operands_.size() != *count) {
        std::string what = *count == 1 ? "1 operand" : std::to_string(*count) + " operands";
        return std::string(info_.mnemonic) + " takes " + what;
    }
    // From here on a failure can leave the opcode and part of the operands in the buffer. Nothing
    // rolls them back, so after an error the code is not usable as it stands.
    u16(info_.code);
    switch (info_.layout) {
    case OperandLayout::None:
        return {};
    case OperandLayout::Int:
        return int_operand(operands_[0], 32);
    case OperandLayout::Float: {
        Parsed<uint32_t> bits = parse_float(operands_[0]);
        u32(bits.value);
        return bits.error;
    }
    case OperandLayout::Str:
        return str_operand(operands_[0]);
    case OperandLayout::Var:
        return var_operand(operands_[0]);
    case OperandLayout::Rel:
        return jump_operand(operands_[0]);
    case OperandLayout::Call:
        return call_operand();
    case OperandLayout::Sys:
        return sys_operand();
    case OperandLayout::Types:
        return types_operand();
    case OperandLayout::Line:
        return int_operand(operands_[0], 16);
    case OperandLayout::Table:
        return table_operand();
    }
    return {};
}

std::string Emitter::int_operand(std::string_view text, int bits) {
    Parsed<int64_t> value = parse_signed(text, bits);
    if (bits == 32) {
        // The value is written even when parsing failed (as 0), and the error is returned after
        // it. The cast keeps the bit pattern: -1 and 0xFFFFFFFF both store FF FF FF FF.
        u32(static_cast<uint32_t>(value.value));
    } else {
        u16(static_cast<uint16_t>(value.value));
    }
    return value.error;
}

std::string Emitter::count_operand(std::string_view text) {
    Parsed<int64_t> count = parse_signed(text, 16);
    u16(static_cast<uint16_t>(count.value));
    return count.ok() ? "" : "argument count: " + count.error;
}

std::string Emitter::str_operand(std::string_view text) {
    Parsed<std::string> bytes = parse_string_operand(text);
    if (!bytes.ok()) {
        return bytes.error;
    }
    // The length field is 16 bits and counts the terminating zero that a plain literal gets, so
    // "abc" is stored with length 4 and the longest plain text is 65534 bytes.
    if (bytes.value.size() > 0xFFFF) {
        return "string of " + std::to_string(bytes.value.size()) + " bytes is longer than 65535";
    }
    u16(static_cast<uint16_t>(bytes.value.size()));
    out_.code.insert(out_.code.end(), bytes.value.begin(), bytes.value.end());
    return {};
}

std::string Emitter::var_operand(std::string_view text) {
    Parsed<VarOperand> var = parse_var_operand(text, is_element_instruction(info_.code));
    if (!var.ok()) {
        return var.error;
    }
    std::optional<int16_t> hint = var.value.hint;
    // A slot written in the operand wins. Otherwise a local takes the slot that its declaration
    // recorded under the name's hash, and other storage classes store 0.
    if (!hint && decode_var_flags(var.value.flags).storage == StorageClass::Local) {
        auto slot = out_.locals.slots.find(var.value.hash);
        if (slot == out_.locals.slots.end()) {
            return "local " + std::string(text) +
                   " is not declared in this function; give its slot as /N";
        }
        hint = slot->second;
    }
    u16(var.value.flags);
    u32(var.value.hash);
    u16(static_cast<uint16_t>(hint.value_or(0)));
    return {};
}

std::string Emitter::jump_operand(std::string_view text) {
    if (text.starts_with("rel:")) {
        return int_operand(text.substr(4), 32);
    }
    if (!is_label_name(text)) {
        return "bad jump target '" + std::string(text) + "'";
    }
    // The zero holds the place of a 32-bit distance counted from the end of the operand. An
    // operand at 10 has base 14, so a label at 30 becomes 16; a rel: operand gives the distance
    // directly.
    size_t at = out_.code.size();
    out_.label_uses.push_back({std::string(text), at, at + 4, where_});
    u32(0);
    return {};
}

std::string Emitter::call_operand() {
    Parsed<uint32_t> hash = function_hash(operands_[0]);
    if (!hash.ok()) {
        return hash.error;
    }
    note_function_name(out_, operands_[0], hash.value);
    u32(hash.value);
    u32(0); // the call-site cache is filled at run time
    return count_operand(operands_[1]);
}

std::string Emitter::sys_operand() {
    std::string_view name = operands_[0];
    Parsed<uint32_t> hash;
    // A hash in braces is taken as it is and skips both the catalogue lookup and the argument
    // check; a plain name has to be in the catalogue.
    if (name.starts_with("{")) {
        hash = braced_hash(name);
    } else if (is_catalogued_syscall(name)) {
        hash.value = syscall_hash(name);
    } else {
        hash.error = "unknown system call '" + std::string(name) + "'";
    }
    if (!hash.ok()) {
        return hash.error;
    }
    u32(hash.value);
    std::string error = count_operand(operands_[1]);
    if (error.empty() && !name.starts_with("{")) {
        // Read again as the i16 that was stored: the parser returns 65535 for 0xFFFF, but it
        // counts as -1 here.
        check_argument_count(name, static_cast<int16_t>(parse_signed(operands_[1], 16).value));
    }
    return error;
}

// A count that the catalogue's argument list does not allow is worth a
// warning: the call still assembles, as a script may rely on what it does.
void Emitter::check_argument_count(std::string_view name, int32_t given) {
    const SyscallInfo* info = syscall_info(name);
    std::optional<SyscallArity> arity = info ? syscall_arity(info->arguments) : std::nullopt;
    if (!arity || (given >= arity->min && (arity->variadic || given <= arity->max))) {
        return;
    }
    std::string wanted = arity->variadic ? "at least " + std::to_string(arity->min)
                         : arity->min == arity->max
                             ? std::to_string(arity->min)
                             : std::to_string(arity->min) + " to " + std::to_string(arity->max);
    // The plural depends on the last number: "0 to 1" and "at least 1" end in " 1" and take the
    // singular, while "11" does not.
    out_.warnings.push_back(std::string(where_.source) + ":" + std::to_string(where_.line) +
                            ": warning: " + std::string(name) + " takes " + wanted + " argument" +
                            (wanted.ends_with(" 1") || wanted == "1" ? "" : "s") + " (" +
                            std::string(info->arguments) + "), given " + std::to_string(given));
}

std::string Emitter::types_operand() {
    if (operands_.size() > kMaxCount) {
        return "too many types";
    }
    bool params = info_.code == static_cast<uint16_t>(Opcode::Params);
    u16(static_cast<uint16_t>(operands_.size()));
    for (size_t k = 0; k < operands_.size(); ++k) {
        std::string_view item = operands_[k];
        std::string_view name;
        Parsed<uint8_t> type = type_byte(item);
        size_t colon = item.find(':');
        // The whole item is tried as a type first, so type:5 is an unnamed entry. Only when that
        // fails does the text before the first colon become a name: hp:type:5 is named hp and has
        // type byte 5.
        if (!type.ok() && colon != std::string_view::npos) {
            name = item.substr(0, colon);
            type = type_byte(item.substr(colon + 1));
        }
        if (!type.ok()) {
            return type.error;
        }
        u8(type.value);
        // Parameter k sits below the argument count (slot -1); locals count up from 0.
        int slot = params ? -static_cast<int>(k) - 2 : out_.locals.next_local++;
        // Slots are stored as i16. Parameters cannot leave that range, since the last of 32767
        // gets -32766 - 2 = -32768, but next_local keeps growing over several declarations.
        // Unnamed locals use up a slot too.
        if (slot > static_cast<int>(kMaxCount)) {
            return "too many locals in this function";
        }
        if (name.empty()) {
            continue;
        }
        Parsed<uint32_t> hash = variable_hash("_" + std::string(name));
        if (!hash.ok()) {
            return hash.error;
        }
        // Parameters and locals share one map, so a name used for both is a duplicate as well.
        if (!out_.locals.slots.emplace(hash.value, static_cast<int16_t>(slot)).second) {
            return "local _" + std::string(name) + " is declared twice in this function";
        }
    }
    return {};
}

std::string Emitter::table_operand() {
    if (operands_.size() > kMaxCount) {
        return "too many jump table entries";
    }
    u16(static_cast<uint16_t>(operands_.size()));
    for (std::string_view target : operands_) {
        // Each entry is a jump operand of its own, measured from its own end, so two neighbouring
        // entries for one label differ by 4.
        if (std::string error = jump_operand(target); !error.empty()) {
            return error;
        }
    }
    return {};
}

} // namespace

void note_function_name(CodeBuffer& out, std::string_view token, uint32_t hash) {
    // A braced hash carries no name to keep. emplace leaves the first spelling in place when the
    // same hash is noted again.
    if (token.size() > 1 && token[1] != '{') {
        out.function_names.emplace(hash, to_cp932_or_raw(token));
    }
}

std::string emit_instruction(CodeBuffer& out, const OpcodeInfo& info,
                             std::span<const std::string_view> operands, SourceLine where) {
    // The operand views are needed only during the call, since label names are copied, but
    // where.source stays a view in each label use and has to outlive it.
    return Emitter(out, info, operands, where).run();
}

} // namespace tovrel::asm_text
