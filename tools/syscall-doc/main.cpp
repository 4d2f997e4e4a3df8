// tovrel-syscall-doc: writes the system-call tables of docs/syscalls.md from
// the catalogue and the calls the runtime registers, or checks that the file
// holds them as they are now.
#include "base/command_line.h"
#include "platform/headless/headless_platform.h"
#include "shell/run_game.h"
#include "vm/syscall_catalogue.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

using namespace tovrel;

namespace {

constexpr std::string_view kBegin =
    "<!-- Made by tovrel-syscall-doc from src/vm/syscall_catalogue.def"
    " and the registered calls; do not edit. -->\n";
constexpr std::string_view kEnd = "<!-- End of the made part. -->\n";

constexpr OptionSpec kOptions[] = {
    {"check", 0, nullptr, "compare instead of writing; status 1 when the file differs"},
};

constexpr ProgramHelp kHelp = {
    "tovrel-syscall-doc",
    "writes the system-call tables of the documentation",
    "usage: tovrel-syscall-doc [--check] FILE.md\n",
    nullptr,
    kOptions,
    "tovrel-syscall-doc docs/syscalls.md",
    "The tables go between the two marker lines of FILE.md (at its end when it has\n"
    "none).\n",
};

std::string count_of(std::string_view arguments) {
    std::optional<SyscallArity> a = syscall_arity(arguments);
    if (!a) {
        return "?";
    }
    if (a->variadic) {
        return std::to_string(a->min) + " or more";
    }
    return a->min == a->max ? std::to_string(a->min)
                            : std::to_string(a->min) + " to " + std::to_string(a->max);
}

std::string row(const SyscallInfo& call, bool registered) {
    std::string summary =
        call.arguments.empty() ? "(not described yet)" : std::string(call.summary);
    if (!registered) {
        summary = "*not available yet:* " + summary;
    }
    return "| `" + std::string(call.name) + "` | " + std::string(call.arguments) + " | " +
           count_of(call.arguments) + " | " + std::string(call.result) + " | " + summary + " |\n";
}

// The made part: one table per family, then the calls that are registered
// without a catalogue line.
std::string tables(const SyscallTable& registered) {
    std::set<uint32_t> listed;
    std::string text(kBegin);
    size_t available = 0;
    for (const CatalogueLine& line : kCatalogueLines) {
        if (!line.family.empty()) {
            text += "\n### " + std::string(line.family) +
                    "\n\n| call | arguments | count | result | what it does |\n"
                    "|---|---|---|---|---|\n";
            continue;
        }
        uint32_t hash = syscall_hash(line.call.name);
        bool here = find_syscall(registered, hash) != nullptr;
        available += here ? 1 : 0;
        listed.insert(hash);
        text += row(line.call, here);
    }
    std::set<std::string_view> others;
    for (const auto& [hash, slot] : registered.index) {
        if (!listed.count(hash)) {
            others.insert(registered.entries[slot].name);
        }
    }
    if (!others.empty()) {
        text += "\n### Registered, not in the catalogue\n\n"
                "| call | arguments | count | result | what it does |\n|---|---|---|---|---|\n";
        for (std::string_view name : others) {
            text += row(SyscallInfo{name, {}, {}, {}}, true);
        }
    }
    text += "\n" + std::to_string(available + others.size()) + " calls are available, " +
            std::to_string(std::size(kSyscalls) - available) +
            " catalogued ones are still to come.\n\n";
    text += kEnd;
    return text;
}

} // namespace

int main(int argc, char** argv) {
    ParsedCommandLine parsed = parse_command_line(kHelp, argc, argv);
    if (parsed.outcome != ParseOutcome::Run) {
        return finish_without_running(kHelp, parsed);
    }
    if (parsed.line.operands.size() != 1) {
        return usage_error(kHelp, "one FILE.md is needed");
    }
    const std::string& path = parsed.line.operands[0];

    HeadlessPlatform platform(nullptr);
    auto rt = std::make_unique<Runtime>(platform);
    wire_runtime(*rt);
    std::string made = tables(rt->vm.syscalls);

    std::ifstream in(path, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t begin = old.find(kBegin);
    size_t end = old.find(kEnd);
    std::string now = begin != std::string::npos && end != std::string::npos && begin < end
                          ? old.substr(0, begin) + made + old.substr(end + kEnd.size())
                          : old + made;
    if (parsed.line.has("check")) {
        if (now == old) {
            return 0;
        }
        std::fprintf(stderr,
                     "tovrel-syscall-doc: %s does not match the catalogue and the registered "
                     "calls; run `make docs`\n",
                     path.c_str());
        return 1;
    }
    std::ofstream out(path, std::ios::binary);
    out << now;
    return out.good() ? 0 : 1;
}
