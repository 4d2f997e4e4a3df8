// tovrel-asm: assembles script sources into a compiled script file and
// disassembles one back to text.
#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "base/command_line.h"
#include "vm/symbol_file.h"
#include "vm/tvo_format.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tovrel;

namespace {

constexpr OptionSpec kOptions[] = {
    {"output", 'o', "OUT.tvo", "build: the compiled file to write (OUT.sym beside it)"},
    {"scramble", 0, nullptr, "build: write the scrambled signature and code"},
    {"no-lines", 0, nullptr, "build: no line instructions from the source lines"},
};

constexpr ProgramHelp kHelp = {
    "tovrel-asm",
    "assembles and disassembles compiled scripts",
    "usage: tovrel-asm build IN.tvs... -o OUT.tvo [--scramble] [--no-lines]\n"
    "       tovrel-asm dis IN.tvo\n",
    "  build   assemble the sources, in order, into one compiled script file, and\n"
    "          write the names of its functions into OUT.sym beside it\n"
    "  dis     print a compiled script file as text that builds back to it, with\n"
    "          the function names of IN.sym beside it when there is one\n",
    kOptions,
    "tovrel-asm build start.tvs -o game/scenario/start.tvo",
    "Warnings (a system call given a number of arguments it does not take) go to\n"
    "standard error. The exit status is 0 on success, 1 for an error in a source or\n"
    "a file, 2 for wrong arguments.\n",
};

// Returns 1 so that callers can report and leave with return fail(...).
int fail(const std::string& message) {
    std::fprintf(stderr, "tovrel-asm: %s\n", message.c_str());
    return 1;
}

// An empty file gives an empty string, and only a failure gives nullopt. Binary mode matters
// because compiled files pass through here as well as sources.
std::optional<std::string> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// The file appears under its name only once it is complete.
bool write_whole(const fs::path& out, const std::string& bytes) {
    // The suffix is added to the whole name, so start.tvo and start.sym use start.tvo.tmp and
    // start.sym.tmp and do not collide.
    fs::path temp = out;
    temp += ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes the buffer, so a full disk may show only here.
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(temp, out, ec);
    }
    // ec is clear unless the rename failed, so this covers a failed write, close or rename, and
    // the temporary file is removed in each case.
    if (!ok || ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Reads all sources before assembling and writes nothing until assembly has succeeded, so an error
// in a source leaves existing output as it was.
int build(const std::vector<std::string>& inputs, const fs::path& out, bool scramble, bool lines) {
    std::vector<AsmSource> sources;
    for (const std::string& path : inputs) {
        std::optional<std::string> text = read_whole(path);
        if (!text) {
            return fail("cannot read " + path);
        }
        sources.push_back({path, std::move(*text)});
    }
    AsmResult result = assemble(sources, {.source_lines = lines});
    // Warnings are printed before the error check, so they appear even when assembly fails, and on
    // their own they do not change the exit status.
    for (const std::string& warning : result.warnings) {
        std::fprintf(stderr, "%s\n", warning.c_str());
    }
    if (!result.error.empty()) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    // replace_extension changes the path it is called on, so it works on a copy: start.tvo stays
    // in out and symbols becomes start.sym.
    fs::path symbols = fs::path(out).replace_extension(".sym");
    // The result can ask for scrambling by itself, so the option can turn it on but its absence
    // does not turn it off. The compiled file is written first and remains in place if the symbol
    // file then fails.
    if (!write_whole(out, encode_tvo(result.image, scramble || result.scrambled))) {
        return fail("cannot write " + out.string());
    }
    if (!write_whole(symbols, encode_symbol_file(result.function_names))) {
        return fail("cannot write " + symbols.string());
    }
    return 0;
}

int dis(const std::string& path) {
    std::optional<std::string> bytes = read_whole(path);
    if (!bytes) {
        return fail("cannot read " + path);
    }
    TvoImage image;
    bool scrambled = false;
    // image is used only after TvoError::None; the other outcomes end with status 1. scrambled is
    // filled in here and handed to disassemble, so the text can reflect how the file was stored.
    switch (decode_tvo(*bytes, image, &scrambled)) {
    case TvoError::None:
        break;
    case TvoError::BadSignature:
        return fail(path + ": not a compiled script (bad signature)");
    case TvoError::Truncated:
        return fail(path + ": damaged compiled script (shorter than its header and tables say)");
    case TvoError::TooManyReadMarks:
        return fail(path + ": damaged compiled script (more read marks than its size allows)");
    }
    // The names of the symbol file beside it, when there is one.
    std::optional<FunctionNames> names;
    if (std::optional<std::string> symbols = read_whole(fs::path(path).replace_extension(".sym"))) {
        names = decode_symbol_file(*symbols);
    }
    // A null pointer stands for no function names, so a missing symbol file is not an error.
    std::string text = disassemble(image, scrambled, true, names ? &*names : nullptr);
    // Writes by length rather than as a C string, so a zero byte in the text would not cut the
    // output short.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0
                                                                           : fail("cannot write");
}

} // namespace

int main(int argc, char** argv) {
    ParsedCommandLine parsed = parse_command_line(kHelp, argc, argv);
    if (parsed.outcome != ParseOutcome::Run) {
        return finish_without_running(kHelp, parsed);
    }
    const CommandLine& line = parsed.line;
    const std::vector<std::string>& words = line.operands;
    // Has to come before words[0] is looked at below.
    if (words.empty()) {
        return usage_error(kHelp, "a command is needed (build or dis)");
    }
    if (words[0] == "dis") {
        if (words.size() != 2 || line.has("output")) {
            return usage_error(kHelp, "dis takes one compiled file and no -o");
        }
        return dis(words[1]);
    }
    if (words[0] != "build") {
        return usage_error(kHelp, "unknown command " + words[0]);
    }
    // The order of the command line is kept, because the sources are assembled in that order into
    // one file.
    std::vector<std::string> inputs(words.begin() + 1, words.end());
    // A missing -o and an empty value both read as an empty string here and get the same message.
    if (inputs.empty() || line.value("output").empty()) {
        return usage_error(kHelp, "build needs sources and -o OUT.tvo");
    }
    // The option is negative but build takes a positive flag, so line instructions are on unless
    // --no-lines is given.
    return build(inputs, line.value("output"), line.has("scramble"), !line.has("no-lines"));
}
