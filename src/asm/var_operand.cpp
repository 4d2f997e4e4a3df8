/*
 * Converts variable operands between text and their flags, hash and hint. Parsing moves one index
 * through the token from left to right: prefix operators, sigil, name or braced hash, postfix
 * operator, type, hint. Each part fills a VarFlags, which is encoded only once all parts are
 * accepted. Formatting decodes the flags and writes the same parts in the same order, with the
 * hash in place of the name. Flags that this syntax cannot express are written in the raw "var:"
 * form, which parse_raw reads back without decoding them.
 */
#include "asm/var_operand.h"

#include "asm/number_literals.h"
#include "asm/symbol_names.h"
#include "asm/type_names.h"
#include "vm/opcodes.h"
#include "vm/var_flags.h"

#include <algorithm>
#include <cstdio>

namespace tovrel::asm_text {
namespace {

// The position of a sigil is its StorageClass value, in parsing and formatting alike.
constexpr std::string_view kSigils = "#@%_";
constexpr std::string_view kUnaryChars = " -!~"; // index = UnaryOp
constexpr std::string_view kNeedsSubscripts =
    "an array-element instruction needs a subscript count, as :int[1]";

std::optional<IncMode> inc_of(std::string_view two) {
    if (two == "++") {
        return IncMode::PreInc;
    }
    if (two == "--") {
        return IncMode::PreDec;
    }
    return std::nullopt;
}

// The length decides the split: 1 or 3 characters begin with a unary operator, and what remains
// must be empty, "++" or "--". So "--" is a decrement and not two minus signs, while "-++" is a
// minus and then an increment. On failure f may be partly filled, and the caller drops it.
bool read_prefix(std::string_view prefix, VarFlags& f) {
    if (prefix.size() == 1 || prefix.size() == 3) {
        size_t unary = kUnaryChars.find(prefix[0]);
        // Index 0 is the blank that stands for no operator, so it does not count as a match.
        if (unary == std::string_view::npos || unary == 0) {
            return false;
        }
        f.unary = static_cast<UnaryOp>(unary);
        prefix.remove_prefix(1);
    }
    if (prefix.empty()) {
        return true;
    }
    std::optional<IncMode> inc = inc_of(prefix);
    f.inc = inc.value_or(IncMode::None);
    return inc.has_value();
}

// Splits at the first two colons and leaves the rest to the hint. The flags are taken as they are,
// without a check against the instruction.
Parsed<VarOperand> parse_raw(std::string_view rest) {
    size_t first = rest.find(':');
    size_t second = first == std::string_view::npos ? first : rest.find(':', first + 1);
    if (second == std::string_view::npos) {
        return parse_error<VarOperand>("raw variable needs var:FLAGS:HASH:HINT");
    }
    Parsed<int64_t> flags = parse_unsigned(rest.substr(0, first), 16);
    Parsed<int64_t> hash = parse_unsigned(rest.substr(first + 1, second - first - 1), 32);
    Parsed<int64_t> hint = parse_signed(rest.substr(second + 1), 16);
    for (const Parsed<int64_t>* p : {&flags, &hash, &hint}) {
        if (!p->ok()) {
            return parse_error<VarOperand>(p->error);
        }
    }
    return parsed(VarOperand{static_cast<uint16_t>(flags.value), static_cast<uint32_t>(hash.value),
                             static_cast<int16_t>(hint.value)});
}

// The type after ":": a kind name, or a scalar kind with [N] for N subscripts.
std::string read_type(std::string_view type, bool element, VarFlags& f) {
    // The whole text is tried first, so that "int[]" is found as an array kind and not read as
    // "int" with a bad count.
    if (std::optional<uint8_t> kind = find_kind(type)) {
        f.kind = static_cast<ValueKind>(*kind);
    } else {
        // Without a "[" the minimum gives the full length and count is empty; the size test below
        // then fails before count[1] is read. For "int[2]", open is 3, the kind is "int" and count
        // is "[2]", which gives 2 subscripts.
        size_t open = std::min(type.find('['), type.size());
        kind = find_kind(type.substr(0, open));
        std::string_view count = type.substr(open);
        if (!kind || *kind > 2 || count.size() != 3 || count[1] < '1' || count[1] > '3' ||
            count[2] != ']') {
            return "bad variable type '" + std::string(type) + "'";
        }
        f.kind = static_cast<ValueKind>(*kind);
        f.subscripts = static_cast<uint8_t>(count[1] - '0');
    }
    if (element && f.subscripts == 0) {
        return std::string(kNeedsSubscripts);
    }
    if (!element && f.subscripts != 0) {
        return "a subscript count belongs only to array-element instructions";
    }
    return {};
}

} // namespace

bool is_element_instruction(uint16_t opcode) {
    // The range test depends on the order of Opcode: an opcode placed between these two values is
    // treated as an array-element instruction.
    return (opcode >= static_cast<uint16_t>(Opcode::ESetI) &&
            opcode <= static_cast<uint16_t>(Opcode::EOrSetPop)) ||
           opcode == static_cast<uint16_t>(Opcode::LoadElem);
}

Parsed<VarOperand> parse_var_operand(std::string_view token, bool element) {
    if (token.starts_with("var:")) {
        return parse_raw(token.substr(4));
    }
    std::string bad = "bad variable '" + std::string(token) + "'";
    VarFlags f;
    size_t i = token.find_first_not_of("-!~+");
    // No sigil is also an operator character, so the prefix ends at the sigil. An empty token, or
    // one of operators alone, gives npos and is refused before token[i] is read.
    if (i == std::string_view::npos || !read_prefix(token.substr(0, i), f)) {
        return parse_error<VarOperand>(bad);
    }
    size_t sigil = kSigils.find(token[i]);
    if (sigil == std::string_view::npos) {
        return parse_error<VarOperand>(bad + ": a variable starts with # @ % or _");
    }
    f.storage = static_cast<StorageClass>(sigil);
    VarOperand var;
    size_t name_start = ++i;
    Parsed<uint32_t> hash;
    if (i < token.size() && token[i] == '{') {
        // When "}" is missing, the minimum moves i to the end of the token, and braced_hash then
        // refuses the text for its last character.
        i = std::min(token.find('}', i), token.size() - 1) + 1;
        hash = braced_hash(token.substr(name_start, i - name_start));
    } else {
        i = variable_name_end(token, name_start);
        // The name is passed with its sigil, one character before name_start, because the sigil is
        // part of what is hashed.
        hash = variable_hash(token.substr(name_start - 1, i - name_start + 1));
    }
    if (!hash.ok()) {
        return parse_error<VarOperand>(hash.error);
    }
    var.hash = hash.value;
    // inc_of knows only the prefix modes, so a match behind the name is turned into its postfix
    // counterpart. A prefix and a postfix step cannot be combined, as f.inc holds just one.
    if (std::optional<IncMode> post = inc_of(token.substr(i, 2))) {
        if (f.inc != IncMode::None) {
            return parse_error<VarOperand>(bad + ": two increments");
        }
        f.inc = *post == IncMode::PreInc ? IncMode::PostInc : IncMode::PostDec;
        i += 2;
    }
    size_t slash = token.find('/', i);
    size_t type_end = slash == std::string_view::npos ? token.size() : slash;
    if (i < token.size() && token[i] == ':') {
        std::string error = read_type(token.substr(i + 1, type_end - i - 1), element, f);
        if (!error.empty()) {
            return parse_error<VarOperand>(error);
        }
    } else if (i != type_end) {
        // Without a ":" nothing may stand between the name and the hint or the end. The type
        // itself may be left out except for array elements, and f then keeps its default kind.
        return parse_error<VarOperand>(bad);
    } else if (element) {
        return parse_error<VarOperand>(std::string(kNeedsSubscripts));
    }
    // Without a "/" the hint stays unset, so a caller can tell it from a written "/0".
    if (slash != std::string_view::npos) {
        Parsed<int64_t> hint = parse_signed(token.substr(slash + 1), 16);
        if (!hint.ok()) {
            return parse_error<VarOperand>(hint.error);
        }
        var.hint = static_cast<int16_t>(hint.value);
    }
    var.flags = encode_var_flags(f);
    return parsed(var);
}

std::string format_var_operand(uint16_t flags, uint32_t hash, int16_t hint, bool element) {
    VarFlags f = decode_var_flags(flags);
    auto kind = static_cast<unsigned>(f.kind);
    // These limits match what parse_var_operand accepts, so that the structured text can be read
    // back. The storage limit also keeps the index into kSigils in range.
    bool structured = static_cast<unsigned>(f.inc) <= 4 && static_cast<unsigned>(f.storage) <= 3 &&
                      (element ? kind <= 2 && f.subscripts >= 1 && f.subscripts <= 3
                               : kind <= 5 && f.subscripts == 0);
    if (!structured) {
        // The longest text has 28 characters, with a hint such as -32768, plus the NUL.
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "var:0x%04X:0x%08X:%d", flags, hash, hint);
        return buffer;
    }
    std::string out;
    if (f.unary != UnaryOp::None) {
        out += kUnaryChars[static_cast<size_t>(f.unary)];
    }
    if (f.inc == IncMode::PreInc || f.inc == IncMode::PreDec) {
        out += f.inc == IncMode::PreInc ? "++" : "--";
    }
    out += kSigils[static_cast<size_t>(f.storage)];
    out += "{" + hex32(hash) + "}";
    if (f.inc == IncMode::PostInc || f.inc == IncMode::PostDec) {
        out += f.inc == IncMode::PostInc ? "++" : "--";
    }
    out += ":";
    out += kind_name(kind);
    if (element) {
        out += "[" + std::to_string(f.subscripts) + "]";
    }
    // A zero hint is written for a local because leaving it out there means the declared slot, not
    // 0.
    if (hint != 0 || f.storage == StorageClass::Local) {
        out += "/" + std::to_string(hint);
    }
    return out;
}

} // namespace tovrel::asm_text
