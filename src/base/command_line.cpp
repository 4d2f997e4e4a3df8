/*
 * Parses command lines and prints help from the same option tables. parse_command_line hands the
 * program's options and the standard ones to getopt_long, stores each option found under its long
 * name, then collects the operands and settles the outcome. A program goes on when the outcome is
 * Run and otherwise returns the status from finish_without_running. getopt_long keeps its position
 * in global variables, so two parses must not overlap.
 */
#include "base/command_line.h"

#include <cstdio>
#include <getopt.h>

namespace tovrel {
namespace {

constexpr OptionSpec kStandardOptions[] = {
    {"help", 'h', nullptr, "show this help and exit"},
    {"version", 0, nullptr, "show the version and exit"},
};

std::string option_column(const OptionSpec& o) {
    // Both branches give six characters, which lines up the long names.
    std::string text = o.short_name ? std::string("  -") + o.short_name + ", " : "      ";
    text += "--";
    text += o.long_name;
    if (o.value_name) {
        text += "=";
        text += o.value_name;
    }
    return text;
}

void append_option(std::string& text, const OptionSpec& o) {
    std::string column = option_column(o);
    text += column;
    // Help starts at column 26: "  -h, --help" has 12 characters and gets 14 spaces. A column of
    // 26 or more puts its help on the next line.
    text += column.size() < 26 ? std::string(26 - column.size(), ' ') : "\n" + std::string(26, ' ');
    text += o.help;
    text += '\n';
}

} // namespace

bool CommandLine::has(std::string_view name) const {
    for (const Option& o : options) {
        if (o.name == name) {
            return true;
        }
    }
    return false;
}

std::string CommandLine::value(std::string_view name) const {
    std::string found;
    for (const Option& o : options) {
        if (o.name == name) {
            // No early exit, so a later value replaces an earlier one.
            found = o.value;
        }
    }
    return found;
}

ParsedCommandLine parse_command_line(const ProgramHelp& help, int argc, char** argv) {
    std::vector<OptionSpec> specs(help.options.begin(), help.options.end());
    specs.insert(specs.end(), std::begin(kStandardOptions), std::end(kStandardOptions));
    // Leading ":" reports a missing value apart from an unknown option;
    // "+" stops at the first operand.
    std::string short_options = help.options_first ? "+:" : ":";
    std::vector<option> long_options;
    for (size_t i = 0; i < specs.size(); ++i) {
        const OptionSpec& s = specs[i];
        int has_arg = s.value_name ? required_argument : no_argument;
        // Values from 256 up cannot collide with a short letter or with the ':' and '?' results.
        // The third option returns 258, and subtracting 256 gives its index in specs, 2.
        long_options.push_back({s.long_name, has_arg, nullptr, static_cast<int>(256 + i)});
        if (s.short_name) {
            short_options += s.short_name;
            if (s.value_name) {
                short_options += ':';
            }
        }
    }
    // getopt_long finds the end of the table by this zero entry.
    long_options.push_back({nullptr, 0, nullptr, 0});

    ParsedCommandLine parsed;
    optind = 0; // start afresh, also when called again
    // Keeps getopt_long from printing its own messages; the loop builds them in parsed.error and
    // stops at the first.
    opterr = 0;
    int c = 0;
    while (parsed.error.empty() && (c = getopt_long(argc, argv, short_options.c_str(),
                                                    long_options.data(), nullptr)) != -1) {
        const OptionSpec* spec = nullptr;
        if (c >= 256 && static_cast<size_t>(c - 256) < specs.size()) {
            spec = &specs[static_cast<size_t>(c - 256)];
        } else {
            // The scan runs to the end, so the standard -h takes precedence over a program option
            // with the same letter.
            for (const OptionSpec& s : specs) {
                if (s.short_name && s.short_name == c) {
                    spec = &s;
                }
            }
        }
        // The last word getopt_long consumed, which for a missing value is the option itself.
        const char* given = argv[optind - 1];
        if (c == ':') {
            parsed.error = std::string("option ") + given + " needs a value";
        } else if (c == '?' || !spec) {
            // optopt holds the letter of an unknown short option, which may sit inside a group
            // such as "-xz". It is 0 for an unknown long option and 256 or more for a long option
            // given a value it does not take, so those show the whole word.
            parsed.error = std::string("unknown option ") +
                           (optopt && optopt < 256 ? std::string("-") + char(optopt) : given);
        } else {
            parsed.line.options.push_back({spec->long_name, optarg ? optarg : ""});
        }
    }
    // Unless options_first is set, getopt_long moves operands behind the options in argv itself,
    // so they can be read from optind on.
    for (int i = optind; i < argc; ++i) {
        parsed.line.operands.emplace_back(argv[i]);
    }
    // An error outranks help, and help outranks version, whatever their order on the command line.
    if (!parsed.error.empty()) {
        parsed.outcome = ParseOutcome::Error;
    } else if (parsed.line.has("help")) {
        parsed.outcome = ParseOutcome::Help;
    } else if (parsed.line.has("version")) {
        parsed.outcome = ParseOutcome::Version;
    }
    return parsed;
}

std::string help_text(const ProgramHelp& help) {
    // usage, commands and notes are inserted as they stand and must bring their own line ends; the
    // example gets one added.
    std::string text = std::string(help.name) + " - " + help.summary + "\n\n" + help.usage;
    if (help.commands) {
        text += "\ncommands:\n";
        text += help.commands;
    }
    text += "\noptions:\n";
    for (const OptionSpec& o : help.options) {
        append_option(text, o);
    }
    for (const OptionSpec& o : kStandardOptions) {
        append_option(text, o);
    }
    text += "\nexample:\n  ";
    text += help.example;
    text += '\n';
    if (help.notes) {
        text += '\n';
        text += help.notes;
    }
    return text;
}

int finish_without_running(const ProgramHelp& help, const ParsedCommandLine& parsed) {
    switch (parsed.outcome) {
    case ParseOutcome::Help:
        std::fputs(help_text(help).c_str(), stdout);
        return 0;
    case ParseOutcome::Version:
        std::printf("%s %s\n", help.name, TOVREL_VERSION);
        return 0;
    case ParseOutcome::Error:
    case ParseOutcome::Run:
        break;
    }
    // Run also arrives here and would report an empty message, so callers test for it first.
    return usage_error(help, parsed.error);
}

int usage_error(const ProgramHelp& help, std::string_view message) {
    // The precision is needed because a string_view need not end in a NUL.
    std::fprintf(stderr, "%s: %.*s\nTry '%s --help' for more information.\n", help.name,
                 static_cast<int>(message.size()), message.data(), help.name);
    return 2;
}

} // namespace tovrel
