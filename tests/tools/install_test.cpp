// `cmake --install` into a folder of the test: the programs, the launcher, the
// software centre's description and a manual page per program, made from the
// program's own --help text.
#include "run_tool.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

TEST(Install, EveryProgramComesWithItsManualPageAndTheDesktopFiles) {
    TempDir dir;
    ToolResult r =
        run_tool(TOVREL_CMAKE, {"--install", TOVREL_BUILD_DIR, "--prefix", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* program :
         {"tovrel", "tovrel-asm", "tovrel-arc", "tovrel-pic", "tovrel-dbg", "tovrel-tone"}) {
        fs::path bin = dir.path() / "bin" / program;
        EXPECT_TRUE(fs::exists(bin)) << bin;
        fs::path page = dir.path() / "share/man/man1" / (std::string(program) + ".1");
        ASSERT_TRUE(fs::exists(page)) << page;
        std::string text = read_file(page);
        EXPECT_EQ(text.rfind(".TH ", 0), 0u) << program;
        EXPECT_NE(text.find("usage: " + std::string(program)), std::string::npos) << text;
        EXPECT_EQ(run_tool(bin.string(), {"--help"}).status, 0) << program;
    }
    std::string desktop = read_file(dir.path() / "share/applications/tovrel.desktop");
    EXPECT_NE(desktop.find("Exec=tovrel %f\n"), std::string::npos) << desktop;
    EXPECT_TRUE(fs::exists(dir.path() / "share/metainfo/tovrel.metainfo.xml"));
}

} // namespace
} // namespace tovrel::test
