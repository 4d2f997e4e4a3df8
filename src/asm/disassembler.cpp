/*
 * Writes a script image as text that uses the assembler's own syntax. split runs first: it divides
 * the code into instructions and raw bytes, then marks which positions need a label. The header
 * and the body are written after that, since both look labels up in the finished marks. Whatever
 * cannot be written as an instruction becomes .byte values, and a target where no label can stand
 * is written as a number.
 */
#include "asm/disassembler.h"

#include "asm/instruction_extent.h"
#include "asm/number_literals.h"
#include "asm/string_literals.h"
#include "asm/symbol_names.h"
#include "asm/type_names.h"
#include "asm/var_operand.h"
#include "base/cp932.h"
#include "base/le.h"
#include "vm/opcodes.h"
#include "vm/syscall_catalogue.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace tovrel {
namespace {

using namespace asm_text;

constexpr size_t kBytesPerLine = 16;

// At least four hex digits: offset 26 becomes L001A, while 0x12345 takes five digits and becomes
// L12345.
std::string label_name(size_t offset) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "L%04zX", offset);
    return buffer;
}

class Disassembler {
  public:
    // The three position tables have one entry more than the code has bytes, because a label may
    // also stand at the very end. The image and the names are not copied and must outlive this
    // object.
    Disassembler(const TvoImage& image, bool scrambled, bool for_source_lines,
                 const FunctionNames* names)
        : image_(image), code_(image.code), scrambled_(scrambled),
          for_source_lines_(for_source_lines), names_(names), length_(code_.size() + 1, 0),
          boundary_(code_.size() + 1, false), labelled_(code_.size() + 1, false) {}

    std::string run();

  private:
    void split();
    void mark(int64_t target);
    void mark_jumps(size_t pos, const OpcodeInfo& info);
    std::optional<std::string> label_at(int64_t position) const;
    std::string position(int64_t offset) const;
    std::string jump(size_t operand_at) const;
    std::string function(uint32_t hash) const;
    void header();
    void instruction(size_t pos);
    void operands(size_t pos, const OpcodeInfo& info);

    const TvoImage& image_;
    std::span<const uint8_t> code_;
    bool scrambled_ = false;
    bool for_source_lines_ = false;
    const FunctionNames* names_ = nullptr;
    std::vector<size_t> length_; // at an instruction start its length; 0 for a raw byte
    std::vector<bool> boundary_; // an instruction or raw byte starts here (or the end)
    std::vector<bool> labelled_;
    std::string out_;
};

// Serves for a single call, as the text is moved out of the object at the end.
std::string Disassembler::run() {
    split();
    header();
    std::vector<uint8_t> raw;
    // Writes the collected raw bytes, 16 to a line: 20 bytes give one line of 16 and one of 4.
    // With none collected it writes nothing.
    auto flush_raw = [&] {
        for (size_t i = 0; i < raw.size(); i += kBytesPerLine) {
            out_ += "    .byte";
            for (size_t j = i; j < std::min(raw.size(), i + kBytesPerLine); ++j) {
                char hex[8];
                std::snprintf(hex, sizeof hex, " 0x%02X", raw[j]);
                out_ += hex;
            }
            out_ += '\n';
        }
        raw.clear();
    };
    // Runs one step past the last byte so that a label at the end of the code is written too.
    for (size_t pos = 0; pos <= code_.size();) {
        if (labelled_[pos]) {
            // Pending bytes lie before this position, so they must be written before the label.
            flush_raw();
            out_ += label_name(pos) + ":\n";
        }
        if (pos == code_.size()) {
            break;
        }
        if (length_[pos] == 0) {
            raw.push_back(code_[pos]);
            ++pos;
            continue;
        }
        flush_raw();
        instruction(pos);
        pos += length_[pos];
    }
    flush_raw();
    return std::move(out_);
}

// Instructions where they decode, raw bytes where not. After an unknown or cut
// off opcode decoding resumes one byte further on, so that a valid stream after
// damage is found again; a whole instruction without a written form stays whole.
void Disassembler::split() {
    for (size_t pos = 0; pos < code_.size();) {
        InstructionExtent extent = measure_instruction(code_, pos);
        if (extent.writable) {
            boundary_[pos] = true;
            length_[pos] = extent.length;
            pos += extent.length;
            continue;
        }
        // Each byte of an unwritable stretch is a boundary of its own, so a jump into it can still
        // get a label. The minimum of 1 keeps the loop moving when no length could be measured.
        for (size_t end = pos + std::max<size_t>(extent.length, 1); pos < end; ++pos) {
            boundary_[pos] = true;
        }
    }
    boundary_[code_.size()] = true;
    // A second pass, because mark accepts only known boundaries and a forward jump points at code
    // the first loop had not reached yet.
    for (size_t pos = 0; pos < code_.size(); ++pos) {
        if (length_[pos] != 0) {
            mark_jumps(pos, *find_opcode(load_u16le(&code_[pos])));
        }
    }
    for (const TvoFunction& f : image_.functions) {
        mark(f.offset);
    }
    if (image_.entry != kNoEntry) {
        mark(image_.entry);
    }
}

// Ignores targets outside the code or in the middle of an instruction. These get no label and are
// later written as numbers.
void Disassembler::mark(int64_t target) {
    if (target >= 0 && target <= static_cast<int64_t>(code_.size()) && boundary_[target]) {
        labelled_[target] = true;
    }
}

// Jumps count from the end of their own 4-byte operand: an operand at 10 holding 6 leads to 20,
// and one holding -14 leads to 0.
int64_t jump_target(std::span<const uint8_t> code, size_t operand_at) {
    return static_cast<int64_t>(operand_at) + 4 + load_i32le(&code[operand_at]);
}

void Disassembler::mark_jumps(size_t pos, const OpcodeInfo& info) {
    if (info.layout == OperandLayout::Rel) {
        mark(jump_target(code_, pos + 2));
    } else if (info.layout == OperandLayout::Table) {
        // A 16-bit count comes first, then the 4-byte entries. Each entry is relative to its own
        // end: for a table at 100, entry 1 lies at 108 and counts from 112.
        size_t count = load_u16le(&code_[pos + 2]);
        for (size_t i = 0; i < count; ++i) {
            mark(jump_target(code_, pos + 4 + 4 * i));
        }
    }
}

std::optional<std::string> Disassembler::label_at(int64_t position) const {
    if (position >= 0 && position <= static_cast<int64_t>(code_.size()) && labelled_[position]) {
        return label_name(static_cast<size_t>(position));
    }
    return std::nullopt;
}

// A table or entry offset: its label, or the number where no label can stand.
std::string Disassembler::position(int64_t offset) const {
    return label_at(offset).value_or(std::to_string(offset));
}

// Falls back to the raw distance after "rel:" where the target has no label.
std::string Disassembler::jump(size_t operand_at) const {
    return label_at(jump_target(code_, operand_at))
        .value_or("rel:" + std::to_string(load_i32le(&code_[operand_at])));
}

// By name when one is known that reads back as the same hash, else "${0x...}".
std::string Disassembler::function(uint32_t hash) const {
    if (names_) {
        auto it = names_->find(hash);
        if (it != names_->end()) {
            std::string text = to_utf8_or_raw(it->second);
            // Hashing the text again guards against a name that is filed under the wrong hash or
            // changed in the conversion to UTF-8.
            Parsed<uint32_t> back = asm_text::function_hash(text);
            if (back.ok() && back.value == hash && !text.starts_with("${")) {
                return text;
            }
        }
    }
    return "${" + hex32(hash) + "}";
}

void Disassembler::header() {
    if (image_.entry != kNoEntry) {
        out_ += ".entry " + position(image_.entry) + "\n";
    }
    if (image_.read_marks != 0) {
        out_ += ".readmarks " + std::to_string(image_.read_marks) + "\n";
    }
    if (scrambled_) {
        out_ += ".scrambled\n";
    }
    // Without line instructions of its own the text would gain the assembler's.
    bool has_lines = !for_source_lines_;
    for (size_t pos = 0; pos < code_.size() && !has_lines; ++pos) {
        has_lines =
            length_[pos] != 0 && load_u16le(&code_[pos]) == static_cast<uint16_t>(Opcode::Line);
    }
    // Only written when the caller asked for text to be assembled with source lines. Read marks
    // need no such directive, since .readmarks alone already stops the automatic lines.
    if (!has_lines && image_.read_marks == 0) {
        out_ += ".nolines\n";
    }
    for (const TvoFunction& f : image_.functions) {
        out_ += ".function " + function(f.hash) + " = " + position(f.offset) + "\n";
    }
    if (!out_.empty()) {
        out_ += '\n';
    }
}

// Expects a position where split recorded an instruction; only there is the opcode known to exist,
// so the lookup is not checked.
void Disassembler::instruction(size_t pos) {
    const OpcodeInfo& info = *find_opcode(load_u16le(&code_[pos]));
    out_ += "    ";
    out_ += info.mnemonic;
    operands(pos, info);
    out_ += '\n';
}

void Disassembler::operands(size_t pos, const OpcodeInfo& info) {
    const uint8_t* p = &code_[pos + 2];
    auto i16 = [](const uint8_t* at) {
        return std::to_string(static_cast<int16_t>(load_u16le(at)));
    };
    switch (info.layout) {
    case OperandLayout::None:
        return;
    case OperandLayout::Int:
        out_ += " " + std::to_string(load_i32le(p));
        return;
    case OperandLayout::Float:
        out_ += " " + format_float(load_u32le(p));
        return;
    case OperandLayout::Str: {
        // The string is a 16-bit byte count followed by that many bytes, so it may contain zero
        // bytes.
        std::string_view bytes(reinterpret_cast<const char*>(p + 2), load_u16le(p));
        out_ += " " + format_string_operand(bytes);
        return;
    }
    case OperandLayout::Var:
        out_ += " " + format_var_operand(load_u16le(p), load_u32le(p + 2),
                                         static_cast<int16_t>(load_u16le(p + 6)),
                                         is_element_instruction(info.code));
        return;
    case OperandLayout::Rel:
        out_ += " " + jump(pos + 2);
        return;
    case OperandLayout::Call:
        out_ += " " + function(load_u32le(p)) + " " + i16(p + 8);
        return;
    case OperandLayout::Sys: {
        std::string_view name = syscall_name(load_u32le(p));
        // A system call without a known name is written as its number in braces.
        out_ += " " + (name.empty() ? "{" + hex32(load_u32le(p)) + "}" : std::string(name));
        out_ += " " + i16(p + 4);
        return;
    }
    case OperandLayout::Types:
        for (size_t i = 0; i < load_u16le(p); ++i) {
            std::string_view kind = kind_name(p[2 + i]);
            // A type byte without a name keeps its value, as in "type:200".
            out_ += " " + (kind.empty() ? "type:" + std::to_string(p[2 + i]) : std::string(kind));
        }
        return;
    case OperandLayout::Line:
        out_ += " " + i16(p);
        return;
    case OperandLayout::Table:
        for (size_t i = 0; i < load_u16le(p); ++i) {
            out_ += " " + jump(pos + 4 + 4 * i);
        }
        return;
    }
}

} // namespace

std::string disassemble(const TvoImage& image, bool scrambled, bool for_source_lines,
                        const FunctionNames* names) {
    return Disassembler(image, scrambled, for_source_lines, names).run();
}

} // namespace tovrel
