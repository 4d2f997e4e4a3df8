// Every program takes its options the same way: --help and --version on
// standard output with status 0, an unknown option or a missing value refused
// with status 2 and a pointer to --help.
#include "run_tool.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

struct Program {
    const char* name;
    const char* path;
    const char* needs_value; // an option that takes a value
};

// A nullptr as the last member leaves out the missing-value check for that program.
const Program kPrograms[] = {
    {"tovrel", TOVREL_BIN, "--log"},         {"tovrel-asm", TOVREL_ASM_BIN, "--output"},
    {"tovrel-arc", TOVREL_ARC, nullptr},     {"tovrel-pic", TOVREL_PIC, "--password"},
    {"tovrel-dbg", TOVREL_DBG_BIN, nullptr}, {"tovrel-tone", TOVREL_TONE, "--ms"},
};

TEST(CommandLines, HelpVersionAndBadOptionsAlike) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string name = p.name;
        for (const char* flag : {"--help", "-h"}) {
            ToolResult help = run_tool(p.path, {flag});
            EXPECT_EQ(help.status, 0);
            // Searching backwards from position 0 can match only at the very start, so the
            // program's own name has to open the text.
            EXPECT_EQ(help.out.rfind(name + " - ", 0), 0u) << help.out;
            for (const char* part :
                 {"\nusage: ", "\noptions:\n", "  -h, --help", "--version", "\nexample:\n  "}) {
                EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
            }
            EXPECT_NE(help.out.find("\nexample:\n  " + name + " "), std::string::npos);
        }
        ToolResult version = run_tool(p.path, {"--version"});
        EXPECT_EQ(version.status, 0);
        // The whole output is compared, so a new version number has to be entered here as well,
        // and all the programs must share it.
        EXPECT_EQ(version.out, name + " 0.1.0\n");

        std::vector<std::vector<std::string>> refused = {{"--no-such-option"}, {"-Z"}};
        if (p.needs_value) {
            // The option stands last with nothing after it, which is the missing value.
            refused.push_back({p.needs_value});
        }
        for (const std::vector<std::string>& args : refused) {
            ToolResult bad = run_tool(p.path, args);
            EXPECT_EQ(bad.status, 2) << args[0];
            EXPECT_EQ(bad.err.rfind(name + ": ", 0), 0u) << bad.err;
            EXPECT_NE(bad.err.find("Try '" + name + " --help'"), std::string::npos) << bad.err;
            // The complaint belongs on standard error alone; a script reading standard output must
            // not get it as data.
            EXPECT_EQ(bad.out, "");
        }
    }
}

TEST(CommandLines, TheDebuggerRefusesASocketNameThatLooksLikeAnOption) {
    TempDir dir;
    fs::path socket = dir / "-sock";
    fs::path cwd = fs::current_path();
    // The name has to start with the dash itself, so it is given relative to the working
    // directory, which the child inherits. The "--" ends the options, so "-sock" arrives as the
    // socket name and not as an option.
    fs::current_path(dir.path());
    ToolResult r = run_tool(TOVREL_DBG_BIN, {"--", "-sock"});
    // Restored before the checks and before dir is removed, so later tests do not run from a
    // deleted folder.
    fs::current_path(cwd);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("looks like an option"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(socket));
}

} // namespace
} // namespace tovrel::test
