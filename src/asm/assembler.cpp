/*
 * Turns assembly sources into one image, in a pass over the lines and a link step. The pass
 * appends bytes to one buffer shared by the sources and notes labels, function entries and jump
 * operands, because a label may be defined later than its use, even in another source. Linking
 * then patches the jumps, settles the function table and last the entry, which may be looked up in
 * that table. Helpers return an error text, empty on success, and the first error ends the run.
 * assemble() runs a second, fresh Assembler when automatic line instructions turn out to be
 * unwanted.
 */
#include "asm/assembler.h"

#include "asm/instruction_emitter.h"
#include "asm/line_lexer.h"
#include "asm/number_literals.h"
#include "asm/symbol_names.h"
#include "base/le.h"

#include <optional>
#include <unordered_map>

namespace tovrel {
namespace {

using namespace asm_text;

struct LabelDef {
    size_t offset = 0;
    // Kept so that a duplicate definition can point back to the first one.
    SourceLine where;
};

// A function-table entry, an entry offset: a known offset or one to look up
// once every label is defined.
struct CodeTarget {
    uint32_t offset = 0;
    std::string label;          // when set, the offset of this label
    std::optional<uint32_t> of; // when set, the offset of this function
    SourceLine where;
};

// One row of the image's function table, kept in the order of the sources. Its target may still be
// an unresolved label until link() has run.
struct FunctionDecl {
    uint32_t hash = 0;
    CodeTarget target;
};

// Gives the form "main.tvs:12".
std::string place(SourceLine where) {
    return std::string(where.source) + ":" + std::to_string(where.line);
}

std::string at(SourceLine where, std::string_view message) {
    return place(where) + ": " + std::string(message);
}

// Good for one run: labels, functions and flags pile up in the members, and run() moves the code
// out of the buffer at the end.
class Assembler {
  public:
    explicit Assembler(bool source_lines) : source_lines_(source_lines) {}
    AsmResult run(const std::vector<AsmSource>& sources);
    // The sources keep their own lines: automatic ones would disturb them.
    bool own_lines() const { return wrote_lines_ || read_marks_at_ || no_lines_; }

  private:
    std::string line(std::string_view text, SourceLine where);
    std::string define_label(std::string_view name, SourceLine where);
    std::string directive(std::span<const std::string_view> tokens, SourceLine where);
    std::string entry_directive(std::span<const std::string_view> args, SourceLine where);
    std::string function_directive(std::span<const std::string_view> args, SourceLine where);
    std::string byte_directive(std::span<const std::string_view> args);
    Parsed<CodeTarget> code_target(std::string_view text, SourceLine where);
    std::string resolve(CodeTarget& target, std::string_view what);
    std::string link();

    CodeBuffer buffer_;
    std::unordered_map<std::string, LabelDef> labels_;
    std::vector<FunctionDecl> functions_;
    // Unset and ".entry none" both end up as kNoEntry in the image, but the second counts as an
    // entry, so another .entry after it is an error.
    std::optional<CodeTarget> entry_;
    // Also tells whether .readmarks was seen, which the count can't, since ".readmarks 0" is a
    // declaration too.
    std::optional<SourceLine> read_marks_at_;
    uint32_t read_marks_ = 0;
    bool scrambled_ = false;
    bool source_lines_ = false;
    bool wrote_lines_ = false;
    bool no_lines_ = false;
};

AsmResult Assembler::run(const std::vector<AsmSource>& sources) {
    AsmResult result;
    for (const AsmSource& source : sources) {
        std::string_view text = source.text;
        // A UTF-8 byte order mark would otherwise stick to the first token of the source and spoil
        // it.
        if (text.starts_with("\xEF\xBB\xBF")) {
            text.remove_prefix(3);
        }
        // Locals don't carry over from one source to the next, while labels_ and the code do.
        buffer_.locals = {};
        SourceLine where{source.name, 0};
        while (!text.empty() || where.line == 0) {
            size_t end = std::min(text.find('\n'), text.size());
            ++where.line;
            if (std::string error = line(text.substr(0, end), where); !error.empty()) {
                result.error = at(where, error);
                return result;
            }
            // The last line may lack its newline: for "pop", end is 3 and end + 1 would be 4, so
            // the cut is held to the 3 characters left.
            text.remove_prefix(std::min(end + 1, text.size()));
        }
    }
    // Has to wait for the last source, as labels are shared, and has to come before the offsets
    // and the code are copied into the image.
    if (std::string error = link(); !error.empty()) {
        result.error = error;
        return result;
    }
    result.image.entry = entry_ ? entry_->offset : kNoEntry;
    result.image.read_marks = read_marks_;
    for (const FunctionDecl& f : functions_) {
        result.image.functions.push_back({f.hash, f.target.offset});
    }
    result.image.code = std::move(buffer_.code);
    result.scrambled = scrambled_;
    // The loader takes a count above kReadMarksAnyFile only from a file at
    // least an eighth of the count in bytes.
    size_t file_size = encode_tvo(result.image, scrambled_).size();
    // The division rounds down: with a file of 1000 bytes, 8007 gives 1000 and passes, 8008 gives
    // 1001 and fails. A count above the limit is nonzero, so a .readmarks line set it and
    // read_marks_at_ holds a place. The image must be complete by now, since its encoded size is
    // what counts.
    if (read_marks_ > kReadMarksAnyFile && read_marks_ / 8 > file_size) {
        result.error = at(*read_marks_at_, ".readmarks " + std::to_string(read_marks_) +
                                               " is more than a compiled script of " +
                                               std::to_string(file_size) + " bytes may declare");
        return result;
    }
    result.warnings = std::move(buffer_.warnings);
    // The map is ordered by hash, so the list comes out sorted by hash.
    result.function_names.assign(buffer_.function_names.begin(), buffer_.function_names.end());
    return result;
}

std::string Assembler::line(std::string_view text, SourceLine where) {
    Parsed<std::vector<std::string_view>> lexed = lex_line(text);
    if (!lexed.ok()) {
        return lexed.error;
    }
    std::span<const std::string_view> tokens = lexed.value;
    // A label may share its line with an instruction or directive, which the rest of the method
    // then handles. A lone ":" is too short to be a label and ends up as an unknown mnemonic.
    if (!tokens.empty() && tokens[0].size() > 1 && tokens[0].ends_with(':')) {
        if (std::string error = define_label(tokens[0].substr(0, tokens[0].size() - 1), where);
            !error.empty()) {
            return error;
        }
        tokens = tokens.subspan(1);
    }
    if (tokens.empty()) {
        return {};
    }
    if (tokens[0].starts_with(".")) {
        return directive(tokens, where);
    }
    const OpcodeInfo* info = find_mnemonic(tokens[0]);
    if (!info) {
        return "unknown mnemonic '" + std::string(tokens[0]) + "'";
    }
    // A line instruction in the source gets no automatic one before it; the flag lets assemble()
    // drop the whole run with automatic lines.
    if (info->code == static_cast<uint16_t>(Opcode::Line)) {
        wrote_lines_ = true;
    } else if (source_lines_ && where.line <= INT16_MAX) {
        // Source lines beyond 32767 get no line instruction. The number goes in as text because
        // the emitter takes operand tokens. A label on this line was defined above, so a jump to
        // it lands on the line instruction and not behind it.
        const std::string line = std::to_string(where.line);
        const std::string_view number[] = {line};
        emit_instruction(buffer_, *find_opcode(static_cast<uint16_t>(Opcode::Line)), number, where);
    }
    return emit_instruction(buffer_, *info, tokens.subspan(1), where);
}

std::string Assembler::define_label(std::string_view name, SourceLine where) {
    if (!is_label_name(name)) {
        return "bad label name '" + std::string(name) + "'";
    }
    // The label stands for the next byte to be emitted: after 12 bytes of code its offset is 12.
    // emplace leaves an existing entry alone, so the message can name the first definition.
    auto [it, fresh] = labels_.emplace(std::string(name), LabelDef{buffer_.code.size(), where});
    if (!fresh) {
        return "duplicate label '" + std::string(name) + "' (first defined at " +
               place(it->second.where) + ")";
    }
    return {};
}

std::string Assembler::directive(std::span<const std::string_view> tokens, SourceLine where) {
    std::string_view name = tokens[0];
    std::span<const std::string_view> args = tokens.subspan(1);
    if (name == ".entry") {
        return entry_directive(args, where);
    }
    if (name == ".function") {
        return function_directive(args, where);
    }
    if (name == ".byte") {
        return byte_directive(args);
    }
    if (name == ".nolines") {
        // Changes nothing in the emitted code here; only own_lines() looks at it.
        no_lines_ = true;
        return args.empty() ? "" : ".nolines takes no operand";
    }
    if (name == ".scrambled") {
        scrambled_ = true;
        return args.empty() ? "" : ".scrambled takes no operand";
    }
    if (name == ".readmarks") {
        if (read_marks_at_) {
            return "second .readmarks (the first is at " + place(*read_marks_at_) + ")";
        }
        if (args.size() != 1) {
            return ".readmarks takes 1 operand";
        }
        Parsed<int64_t> count = parse_unsigned(args[0], 32);
        read_marks_ = static_cast<uint32_t>(count.value);
        read_marks_at_ = where;
        return count.error;
    }
    return "unknown directive '" + std::string(name) + "'";
}

std::string Assembler::entry_directive(std::span<const std::string_view> args, SourceLine where) {
    if (entry_) {
        return "second .entry (the first is at " + place(entry_->where) + ")";
    }
    if (args.size() != 1) {
        return ".entry takes 1 operand";
    }
    // The word is taken before labels are tried, so a label called "none" can't be the entry by
    // name. With neither label nor function set, resolve() leaves kNoEntry as it is.
    if (args[0] == "none") {
        entry_ = CodeTarget{kNoEntry, {}, {}, where};
        return {};
    }
    if (args[0].starts_with("$")) {
        Parsed<uint32_t> hash = function_hash(args[0]);
        note_function_name(buffer_, args[0], hash.value);
        // Only the hash is kept, so the .function that declares it may follow later.
        entry_ = CodeTarget{0, {}, hash.value, where};
        return hash.error;
    }
    Parsed<CodeTarget> target = code_target(args[0], where);
    entry_ = target.value;
    return target.error;
}

std::string Assembler::function_directive(std::span<const std::string_view> args,
                                          SourceLine where) {
    // With one operand the function starts at the current end of the code. With "= target" it is a
    // table entry for some other place, and the code around it goes on undisturbed.
    bool at_label = args.size() == 3 && args[1] == "=";
    if (args.size() != 1 && !at_label) {
        return ".function takes a name, and optionally = and a label or an offset";
    }
    Parsed<uint32_t> hash = function_hash(args[0]);
    if (!hash.ok()) {
        return hash.error;
    }
    note_function_name(buffer_, args[0], hash.value);
    CodeTarget target{static_cast<uint32_t>(buffer_.code.size()), {}, {}, where};
    if (at_label) {
        Parsed<CodeTarget> given = code_target(args[2], where);
        if (!given.ok()) {
            return given.error;
        }
        // The locals stay as they are here, because this form may stand in the middle of another
        // function's body.
        target = given.value;
    } else {
        // A function starts here: its locals are its own.
        buffer_.locals = {};
    }
    functions_.push_back({hash.value, target});
    return {};
}

std::string Assembler::byte_directive(std::span<const std::string_view> args) {
    if (args.empty()) {
        return ".byte needs at least one value";
    }
    for (std::string_view arg : args) {
        Parsed<int64_t> value = parse_unsigned(arg, 8);
        if (!value.ok()) {
            return value.error;
        }
        buffer_.code.push_back(static_cast<uint8_t>(value.value));
    }
    return {};
}

// A label, or a plain number for an offset that no label can name.
Parsed<CodeTarget> Assembler::code_target(std::string_view text, SourceLine where) {
    // Label names are tried first; the label itself may still be undefined, which resolve()
    // reports with the place of this use.
    if (is_label_name(text)) {
        return parsed(CodeTarget{0, std::string(text), {}, where});
    }
    Parsed<int64_t> offset = parse_unsigned(text, 32);
    if (!offset.ok()) {
        return parse_error<CodeTarget>("bad code position '" + std::string(text) + "'");
    }
    return parsed(CodeTarget{static_cast<uint32_t>(offset.value), {}, {}, where});
}

// Fills in target.offset from the label or the function hash; a target with neither already holds
// its offset. The text in what only serves the message about an undeclared function.
std::string Assembler::resolve(CodeTarget& target, std::string_view what) {
    if (!target.label.empty()) {
        auto it = labels_.find(target.label);
        if (it == labels_.end()) {
            return at(target.where, "undefined label '" + target.label + "'");
        }
        target.offset = static_cast<uint32_t>(it->second.offset);
    } else if (target.of) {
        // Takes the first declaration with this hash. Its offset is final only because link()
        // resolves the function table before the entry.
        for (const FunctionDecl& f : functions_) {
            if (f.hash == *target.of) {
                target.offset = f.target.offset;
                return {};
            }
        }
        return at(target.where, std::string(what) + " names a function that no .function declares");
    }
    return {};
}

std::string Assembler::link() {
    for (const LabelUse& use : buffer_.label_uses) {
        auto it = labels_.find(use.label);
        if (it == labels_.end()) {
            return at(use.where, "undefined label '" + use.label + "'");
        }
        // Jumps are relative to the end of their operand. With the operand at 6, base 10 and the
        // label at 4, the difference is -6, stored as 0xFFFFFFFA. The signed 64-bit types keep
        // backward jumps from wrapping before the cast.
        auto offset = static_cast<int64_t>(it->second.offset) - static_cast<int64_t>(use.base);
        store_u32le(&buffer_.code[use.at], static_cast<uint32_t>(offset));
    }
    for (FunctionDecl& f : functions_) {
        if (std::string error = resolve(f.target, ".function"); !error.empty()) {
            return error;
        }
    }
    // Must follow the loop above, since an entry given as a function copies that function's
    // resolved offset.
    return entry_ ? resolve(*entry_, ".entry") : "";
}

} // namespace

AsmResult assemble(const std::vector<AsmSource>& sources, AsmOptions options) {
    if (options.source_lines) {
        Assembler with_lines(true);
        AsmResult result = with_lines.run(sources);
        // Whether the sources keep their own lines is known only after a full run. If they do,
        // this result already contains inserted instructions and shifted offsets, so it is dropped
        // and everything is assembled anew. A failed run is returned with its error and not tried
        // again.
        if (!with_lines.own_lines() || !result.error.empty()) {
            return result;
        }
    }
    return Assembler(false).run(sources);
}

} // namespace tovrel
