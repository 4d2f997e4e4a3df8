/*
 * Checks how a command line is split into options and operands, and how the help text is laid out
 * from the same description. Two descriptions share one option table and differ in whether options
 * may follow the first operand. The parse helper turns plain strings into the argc and argv that a
 * real main would get, and the tests then compare the outcome, the error text and the collected
 * values with tables of cases.
 */
#include "base/command_line.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

// The second field is the short letter, 0 for none; the third names the value in the help, and
// nullptr marks a flag that takes no value.
constexpr OptionSpec kOptions[] = {
    {"output", 'o', "FILE", "where"},
    {"fast", 0, nullptr, "quickly"},
};
constexpr ProgramHelp kTool = {"tool",  "does things", "usage: tool [options] IN...\n",
                               nullptr, kOptions,      "tool -o out in"};
// The final true ends option parsing at the first operand, so what follows the program's name is
// left for that program. kTool leaves this field at its default and accepts options after
// operands.
constexpr ProgramHelp kLauncher = {"launcher",
                                   "starts things",
                                   "usage: launcher [options] PROGRAM [ARGS...]\n",
                                   nullptr,
                                   kOptions,
                                   "launcher prog --fast",
                                   nullptr,
                                   true};

ParsedCommandLine parse(const ProgramHelp& help, std::vector<std::string> args) {
    // The name goes in as argv[0] before any pointer is taken, because inserting later would move
    // the strings and leave the pointers dangling.
    args.insert(args.begin(), help.name);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // As for main, the array ends in a null pointer that argc does not count.
    argv.push_back(nullptr);
    return parse_command_line(help, static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, EveryFormOfAValueAndTheEndOfOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string output;
        bool fast;
        std::vector<std::string> operands;
    };
    // A value may be joined to its option or be the next argument. After -- even -o is an operand,
    // and of two -o options the last wins. An option that was not given reads as an empty value.
    const Case cases[] = {
        {{"--output=a", "x"}, "a", false, {"x"}},
        {{"--output", "a", "x"}, "a", false, {"x"}},
        {{"-o", "a", "x"}, "a", false, {"x"}},
        {{"-oa", "x", "--fast"}, "a", true, {"x"}},
        {{"x", "--fast", "y"}, "", true, {"x", "y"}},
        {{"--fast", "--", "-o", "--fast"}, "", true, {"-o", "--fast"}},
        {{"-o", "a", "-o", "b"}, "b", false, {}},
    };
    for (const Case& c : cases) {
        ParsedCommandLine p = parse(kTool, c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_EQ(p.outcome, ParseOutcome::Run) << p.error;
        EXPECT_EQ(p.line.value("output"), c.output);
        EXPECT_EQ(p.line.has("fast"), c.fast);
        EXPECT_EQ(p.line.operands, c.operands);
    }
}

TEST(CommandLine, HelpVersionAndErrors) {
    struct Case {
        std::vector<std::string> args;
        ParseOutcome outcome;
        std::string error;
    };
    // A value on a flag makes the whole argument unknown, and a missing value is reported under
    // the spelling used, -o or --output. Help and version work without being in kOptions.
    const Case cases[] = {
        {{"-h"}, ParseOutcome::Help, ""},
        {{"x", "--help"}, ParseOutcome::Help, ""},
        {{"--version"}, ParseOutcome::Version, ""},
        {{"--frob"}, ParseOutcome::Error, "unknown option --frob"},
        {{"-z"}, ParseOutcome::Error, "unknown option -z"},
        {{"--fast=1"}, ParseOutcome::Error, "unknown option --fast=1"},
        {{"--output"}, ParseOutcome::Error, "option --output needs a value"},
        {{"x", "-o"}, ParseOutcome::Error, "option -o needs a value"},
    };
    for (const Case& c : cases) {
        ParsedCommandLine p = parse(kTool, c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(p.outcome, c.outcome);
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(CommandLine, OptionsFirstLeavesTheProgramsArgumentsAlone) {
    ParsedCommandLine p = parse(kLauncher, {"--fast", "prog", "--output", "x", "-h"});
    ASSERT_EQ(p.outcome, ParseOutcome::Run) << p.error;
    EXPECT_TRUE(p.line.has("fast"));
    EXPECT_FALSE(p.line.has("output"));
    EXPECT_EQ(p.line.operands, (std::vector<std::string>{"prog", "--output", "x", "-h"}));
}

TEST(CommandLine, HelpListsUsageOptionsAndExample) {
    std::string text = help_text(kTool);
    EXPECT_EQ(text.rfind("tool - does things\n\nusage: tool [options] IN...\n", 0), 0u) << text;
    // Descriptions start at column 26 in both rows; an option without a short letter is indented
    // by six spaces so that the long names line up.
    EXPECT_NE(text.find("  -o, --output=FILE       where\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      --fast              quickly\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  -h, --help"), std::string::npos) << text;
    EXPECT_NE(text.find("      --version"), std::string::npos) << text;
    EXPECT_NE(text.find("\nexample:\n  tool -o out in\n"), std::string::npos) << text;
}

} // namespace
} // namespace tovrel
