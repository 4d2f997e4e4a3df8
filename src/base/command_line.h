// One command-line parser for every program (getopt_long underneath), so that
// -h/--help, --version, --opt=value, --opt value and -- behave the same
// everywhere, and the help text that --help prints and the manual pages are
// made from is written once per program.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct OptionSpec {
    const char* long_name;            // "shot-dir"
    char short_name = 0;              // 'o', or 0 for none
    const char* value_name = nullptr; // "DIR" when the option takes a value
    const char* help = "";
};

struct ProgramHelp {
    const char* name;               // "tovrel-asm"
    const char* summary;            // one line: the manual page's NAME line
    const char* usage;              // "usage: ..." lines
    const char* commands = nullptr; // "  build ...\n" lines, or none
    std::span<const OptionSpec> options;
    const char* example;
    const char* notes = nullptr; // what follows: exit status and the like
    // Options only before the first operand; later words are operands (a
    // program to start and its own arguments).
    bool options_first = false;
};

struct CommandLine {
    struct Option {
        std::string name; // the long name
        std::string value;
    };
    std::vector<Option> options; // in the order given
    std::vector<std::string> operands;

    bool has(std::string_view name) const;
    // The last value given for the option, or empty.
    std::string value(std::string_view name) const;
};

enum class ParseOutcome { Run, Help, Version, Error };

struct ParsedCommandLine {
    ParseOutcome outcome = ParseOutcome::Run;
    CommandLine line;
    std::string error;
};

ParsedCommandLine parse_command_line(const ProgramHelp& help, int argc, char** argv);

std::string help_text(const ProgramHelp& help);

// For Help, Version and Error: prints what they print (help and version on
// standard output, errors with a pointer to --help on standard error) and
// gives the exit status: 0, 0 or 2.
int finish_without_running(const ProgramHelp& help, const ParsedCommandLine& parsed);

// A usage error found after parsing: "NAME: message" and the pointer to
// --help on standard error; the exit status 2.
int usage_error(const ProgramHelp& help, std::string_view message);

} // namespace tovrel
