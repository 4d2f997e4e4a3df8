// What the log tells an author: the function behind a hash when the symbol
// file is there, env values outside their range, where the debug log went;
// and the run log and screenshot folder options.
#include "game_runner.h"
#include "rgb_png.h"
#include "storage/name_hash.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// Ends in a newline so that a test can append further settings.
constexpr const char* kEnv = "TITLEBAR messages\nREG_GLOBAL E2E\nREG_LOCAL MESSAGES\n";

// The search resumes one byte after each match, so overlapping matches count as well: "aa" is
// found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Eight upper-case digits with leading zeros, as the messages print a hash: 0x1A2B gives 00001A2B.
std::string hex(uint32_t hash) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", hash);
    return text;
}

TEST(AuthorMessages, AMissingFunctionIsNamedWhenTheSymbolFileIsThere) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    // The call is on the fifth source line, hence START.TVO(5) in the messages. $forgotten@GAME is
    // called but never defined, so its name can come just from the call.
    g.script("start", ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                      ".function $main@GLOBAL\ncall.void $forgotten@GAME 0\nret\n");
    const std::string shown = "関数 [" + hex(name_hash("$forgotten@GAME")) + "] がメモリ上に";
    const std::string named =
        "function [" + hex(name_hash("$forgotten@GAME")) + "] is $forgotten@GAME";

    RunResult with =
        g.run({"--headless", "--log", g.log_path("with.log").string(), g.game().string()});
    EXPECT_EQ(with.status, 255) << "the retry box is cancelled";
    std::string log = read_file(g.log_path("with.log"));
    EXPECT_NE(log.find("report START.TVO(5) : " + shown), std::string::npos) << log;
    EXPECT_NE(log.find("debug " + named + "\n"), std::string::npos) << log;
    EXPECT_NE(with.err.find("tovrel: " + named + "\n"), std::string::npos)
        << "debug mode shows it on the terminal too: " << with.err;
    EXPECT_NE(log.find("box retry START.TVO(5) : " + shown), std::string::npos)
        << "the box keeps the system's own text: " << log;

    // The script stays as it was, so the second run differs by the symbol file alone: the hash is
    // still reported, but no name.
    fs::remove(g.game() / "scenario" / "start.sym");
    RunResult without =
        g.run({"--headless", "--log", g.log_path("without.log").string(), g.game().string()});
    EXPECT_EQ(without.status, 255);
    log = read_file(g.log_path("without.log"));
    EXPECT_NE(log.find("report START.TVO(5) : " + shown), std::string::npos) << log;
    EXPECT_EQ(log.find("$forgotten@GAME"), std::string::npos) << log;
}

TEST(AuthorMessages, EnvValuesOutsideTheirRangeAreReportedOnceWithTheValueUsed) {
    GameRunner g;
    // CLIENT_HEIGHT is the control: a value in range must be used without a message.
    g.write("fastdata/tovrel.env", std::string(kEnv) + "CLIENT_WIDTH 0\nCLIENT_HEIGHT 300\n"
                                                       "MAX_FPS 500\nMUSICVOL -5\n");
    g.pack("fastdata");
    // The width that client_width leaves on the stack is what debugout prints. The wait of 1000 ms
    // keeps the game running past the screenshot at 500 ms.
    g.script("start", ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                      ".function $main@GLOBAL\nsys client_width 0\nsys.void debugout 1\n"
                      "push 1000\nsys.void time_wait 1\nsys.void system_end 0\nret\n");
    g.pack("scenario");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--shot-at", "500",
                         "--shot-dir", g.log_path("shots").string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    // The replacement is not always the nearest limit: a width of 0 becomes 640 rather than 1,
    // while 500 and -5 are moved to the limits 80 and 0.
    for (const char* line :
         {"tovrel.env: CLIENT_WIDTH 0 is outside 1 to 8192; 640 is used instead\n",
          "tovrel.env: MAX_FPS 500 is outside 1 to 80; 80 is used instead\n",
          "tovrel.env: MUSICVOL -5 is outside 0 to 1000; 0 is used instead\n"}) {
        EXPECT_EQ(count(log, line), 1u) << line << log;
    }
    EXPECT_EQ(log.find("CLIENT_HEIGHT"), std::string::npos) << "300 is in range: " << log;
    EXPECT_NE(log.find("debug 640 \n"), std::string::npos) << "the script sees the width used";
    // The picture's size shows that the values were really applied: the replaced width with the
    // height from the file.
    Rgb shot;
    ASSERT_TRUE(read_rgb_png(g.log_path("shots") / "shot-500.png", shot));
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 300);
}

TEST(AuthorMessages, TheRunLogIsAppendedToOrWrittenToStandardOutput) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start",
             ".entry $main@GLOBAL\n.function $init@GLOBAL\nspush \"hello\"\n"
             "sys.void debugout 1\nret\n.function $main@GLOBAL\nsys.void system_end 0\nret\n");
    g.pack("scenario");
    // Both runs name the same log file, so two greetings prove that the second run did not
    // truncate it.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(g.run({"--headless", "--log", g.log_path().string(), g.game().string()}).status,
                  0);
    }
    EXPECT_EQ(count(read_file(g.log_path()), "debug hello \n"), 2u) << read_file(g.log_path());

    // A dash in place of the file name sends the run log to standard output.
    RunResult to_stdout = g.run({"--headless", "--log", "-", g.game().string()});
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(count(to_stdout.out, "debug hello \n"), 1u) << to_stdout.out;
}

TEST(AuthorMessages, TheScreenshotFolderIsMadeWhenMissing) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script(
        "start",
        ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
        ".function $main@GLOBAL\npush 500\nsys.void time_wait 1\nsys.void system_end 0\nret\n");
    g.pack("scenario");
    // The test makes neither new nor shots, so the run has to create both levels. The script waits
    // 500 ms, which leaves time for the picture at 100 ms.
    fs::path shots = g.log_path("new") / "shots";
    RunResult r =
        g.run({"--headless", "--shot-at", "100", "--shot-dir", shots.string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(shots / "shot-100.png"));
}

// Root writes anywhere a mode allows nothing; an immutable folder stops it too.
bool make_unwritable(const fs::path& folder) {
    // Reading and entering stay allowed, since the game must still load from here.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(folder.c_str(), W_OK) != 0) {
        return true;
    }
    // chattr needs privileges and a file system that supports the flag, so its failure is an
    // expected result, and access has the last word.
    std::string command = "chattr +i '" + folder.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && access(folder.c_str(), W_OK) != 0;
}

void make_writable(const fs::path& folder) {
    // The immutable flag goes first, because the mode cannot be changed while it is set. The
    // trailing true lets the command succeed where the flag was never set or chattr is absent.
    std::string command = "chattr -i '" + folder.string() + "' 2>/dev/null || true";
    EXPECT_EQ(std::system(command.c_str()), 0);
    fs::permissions(folder, fs::perms::owner_all);
}

TEST(AuthorMessages, TheDebugLogOfAnUnwritableGameGoesToTheStateFolder) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.script("start",
             ".entry $main@GLOBAL\n.function $init@GLOBAL\nspush \"noted\"\n"
             "sys.void debugout 1\nret\n.function $main@GLOBAL\nsys.void system_end 0\nret\n");
    fs::path state = g.log_path("state") / "tovrel";
    // The mode may have changed even when the attempt fails, so it is restored before skipping.
    if (!make_unwritable(g.game())) {
        make_writable(g.game());
        GTEST_SKIP() << "no way to make a folder unwritable here";
    }
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    // Restored before any check, because a failed ASSERT returns at once and would leave a folder
    // that cannot be cleaned up.
    make_writable(g.game());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(g.game() / "debugout.log"));
    ASSERT_TRUE(fs::is_directory(state));
    fs::path log;
    // The game's folder name has a part after game- that the test does not know, so the log is
    // found by listing. With no entry the path stays empty and the exists check fails.
    for (const fs::directory_entry& e : fs::directory_iterator(state)) {
        log = e.path() / "debugout.log";
        EXPECT_EQ(e.path().filename().string().rfind("game-", 0), 0u) << e.path();
    }
    ASSERT_TRUE(fs::exists(log));
    EXPECT_NE(read_file(log).find(" noted \n"), std::string::npos) << read_file(log);
    // The first debug is the run log's own prefix; the message after it tells the author the full
    // path.
    EXPECT_NE(read_file(g.log_path()).find("debug debug log: " + log.string()), std::string::npos)
        << read_file(g.log_path());
}

} // namespace
} // namespace tovrel::test
