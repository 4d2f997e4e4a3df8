// tovrel-asm: assembles script sources into a compiled script file and
// disassembles one back to text.
#include "asm/assembler.h"
#include "asm/disassembler.h"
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

constexpr const char* kUsage = "usage: tovrel-asm build IN.tvs... -o OUT.tvo [--scramble]\n"
                               "       tovrel-asm dis IN.tvo\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tovrel-asm: %s\n", message.c_str());
    return 1;
}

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
    fs::path temp = out;
    temp += ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(temp, out, ec);
    }
    if (!ok || ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

int build(const std::vector<std::string>& inputs, const std::string& out, bool scramble) {
    std::vector<AsmSource> sources;
    for (const std::string& path : inputs) {
        std::optional<std::string> text = read_whole(path);
        if (!text) {
            return fail("cannot read " + path);
        }
        sources.push_back({path, std::move(*text)});
    }
    AsmResult result = assemble(sources);
    if (!result.error.empty()) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    if (!write_whole(out, encode_tvo(result.image, scramble || result.scrambled))) {
        return fail("cannot write " + out);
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
    std::string text = disassemble(image, scrambled);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0
                                                                           : fail("cannot write");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return usage();
    }
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] == "dis") {
        return args.size() == 2 ? dis(args[1]) : usage();
    }
    if (args[0] != "build") {
        return usage();
    }
    std::vector<std::string> inputs;
    std::string out;
    bool scramble = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size() && out.empty()) {
            out = args[++i];
        } else if (args[i] == "--scramble") {
            scramble = true;
        } else if (args[i].starts_with("-")) {
            return usage();
        } else {
            inputs.push_back(args[i]);
        }
    }
    return inputs.empty() || out.empty() ? usage() : build(inputs, out, scramble);
}
