// Game folders that try to do harm, run by the built program: each must end
// in time, with its report, having done nothing outside its folder.
#include "game_runner.h"

#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

constexpr const char* kEnv = "TITLEBAR hostile\nREG_GLOBAL E2E\nREG_LOCAL HOSTILE\n";

// Loose folders: debug mode.
void make_debug_game(GameRunner& g, const std::string& source) {
    g.write("fastdata/tovrel.env", kEnv);
    g.script("start", source);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(HostileGame, TheFastReadListsEditorStartsOnlyWhenThePlayerAllowsIt) {
    GameRunner g;
    std::string marker = g.log_path("editor-ran").string();
    // The script also tries to allow itself; the error then opens the editor.
    make_debug_game(g, ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                       ".function $main@GLOBAL\nspush \"" +
                           g.game().string() +
                           "\"\nspush \"AllowTools\"\nsys.void reg_write_string 2\n"
                           "push 0\nsys rand_int 1\nret\n");
    g.write("fastread.inf", (g.game() / "cache").string() +
                                "\nunused\nsh -c 'echo line %line% > \"$0\"' " + marker + "\n");
    std::filesystem::path settings = g.settings_file("E2E", "HOSTILE");

    RunResult refused = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(refused.status, 255) << "the retry box is cancelled";
    EXPECT_TRUE(contains(read_file(g.log_path()),
                         "debug not started (this game's tools are not allowed; see "
                         "--allow-tools): \"sh\" \"-c\" \"echo line 0 > \\\"$0\\\"\" \"" +
                             marker + "\""))
        << read_file(g.log_path());
    EXPECT_FALSE(contains(read_file(settings), "AllowTools")) << "scripts cannot allow tools";

    // The headless platform keeps programs it is asked to start instead of
    // starting them, so an allowed run shows in the log as no refusal.
    RunResult by_option = g.run({"--headless", "--allow-tools", "--log",
                                 g.log_path("option.log").string(), g.game().string()});
    EXPECT_EQ(by_option.status, 255);
    EXPECT_TRUE(contains(read_file(g.log_path("option.log")), "box retry"));
    EXPECT_FALSE(contains(read_file(g.log_path("option.log")), "not started"));

    // The player's own setting names the folder, by any path that leads there.
    write_file(settings, read_file(settings) + "AllowTools=" + g.game().string() + "/.\n");
    RunResult by_setting =
        g.run({"--headless", "--log", g.log_path("setting.log").string(), g.game().string()});
    EXPECT_EQ(by_setting.status, 255);
    EXPECT_TRUE(contains(read_file(g.log_path("setting.log")), "box retry"));
    EXPECT_FALSE(contains(read_file(g.log_path("setting.log")), "not started"));
}

} // namespace
} // namespace tovrel::test
