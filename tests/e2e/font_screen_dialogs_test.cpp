// The font and screen dialogs of a running game: the name a script gets back
// from the font dialog, and the screen dialog opened from the menu changing
// the full-screen size.
#include "game_runner.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

void make_game(GameRunner& g, const std::string& env, const std::string& source) {
    g.write("fastdata/tovrel.env", env);
    g.pack("fastdata");
    g.script("start", source);
    g.pack("scenario");
}

std::string dialogs_file(GameRunner& g, const std::string& name, const std::string& text) {
    fs::path path = g.log_path(name);
    write_file(path, text);
    return path.string();
}

// The entries of the font list as the log shows them.
std::vector<std::string> font_list_items(const std::string& err) {
    const std::string head = "form control 1009 combo ";
    size_t at = err.find(head);
    std::vector<std::string> items;
    if (at == std::string::npos) {
        return items;
    }
    std::string line = err.substr(at, err.find('\n', at) - at);
    // The label's quotes first, then one pair per entry.
    size_t pos = line.find('"', line.find('"') + 1) + 1;
    while ((pos = line.find('"', pos)) != std::string::npos) {
        size_t end = line.find('"', pos + 1);
        items.push_back(line.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return items;
}

constexpr const char* kFontEnv = "TITLEBAR fonts\nREG_GLOBAL E2E\nREG_LOCAL FONTS\n";

// The always-listed font joins the fixed-pitch list; the dialog opens on the
// name given, letter case aside, and OK gives the list's spelling; Cancel
// gives the argument back.
constexpr const char* kFontScript = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "IPA Pゴシック"
    sys.void font_select_always 1
    push 0
    spush "ipa明朝"
    sys font_select_dialog 2
    sys.void debugout 1
    push 0
    spush "未知のフォント"
    sys font_select_dialog 2
    sys.void debugout 1
    sys font_select_get 0
    sys.void debugout 1
    sys.void system_end 0
    ret
)";

TEST(FontScreenDialogs, TheFontDialogGivesTheScriptThePlayersChoice) {
    GameRunner g;
    make_game(g, kFontEnv, kFontScript);
    std::string first = dialogs_file(g, "first.txt", "form SELFONT ok\nform SELFONT cancel\n");
    RunResult r = g.run({"--headless", "--dialogs", first, "--log",
                         g.log_path("first.log").string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path("first.log")),
              "debug IPA明朝 \ndebug 未知のフォント \ndebug 未知のフォント \n");
    EXPECT_NE(r.err.find("form [フォント選択] SELFONT\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("form control 0 picture 400x120 revision 1\n"), std::string::npos);
    std::vector<std::string> items = font_list_items(r.err);
    auto at = std::find(items.begin(), items.end(), "IPA Pゴシック");
    ASSERT_NE(at, items.end()) << r.err;
    EXPECT_NE(std::find(items.begin(), items.end(), "IPAゴシック"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "IPA P明朝"), items.end()) << "proportional";

    // The player chooses the always-listed face (the preview is drawn again).
    std::string index = std::to_string(at - items.begin());
    std::string second =
        dialogs_file(g, "second.txt", "form SELFONT set 1009 " + index + "; ok\nform SELFONT ok\n");
    r = g.run({"--headless", "--dialogs", second, "--log", g.log_path("second.log").string(),
               g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // An unlisted name opens on the first entry, which OK then takes.
    EXPECT_EQ(read_file(g.log_path("second.log")),
              "debug IPA Pゴシック \ndebug " + items[0] + " \ndebug " + items[0] + " \n");
    EXPECT_NE(r.err.find("form control 0 picture 400x120 revision 2\n"), std::string::npos)
        << r.err;
}

// The menu's font item (offered with FONTSEL 1) changes what the script reads.
TEST(FontScreenDialogs, TheFontItemOfTheMenuChangesTheSelectableFont) {
    GameRunner g;
    make_game(g, std::string(kFontEnv) + "FONTSEL 1\n", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 0
    spush "IPA明朝"
    sys.void font_select_set 2
    push 500
    sys.void time_wait 1
    sys font_select_get 0
    sys.void debugout 1
    sys.void system_end 0
    ret
)");
    fs::path input = g.log_path("input.txt");
    write_file(input, "100 menu 40035\n");
    std::string dialogs = dialogs_file(g, "dialogs.txt", "form SELFONT set 1009 0; ok\n");
    RunResult r = g.run({"--headless", "--input", input.string(), "--dialogs", dialogs, "--log",
                         g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> items = font_list_items(r.err);
    ASSERT_GE(items.size(), 2u) << r.err;
    EXPECT_NE(items[0], "IPA明朝") << "IPAゴシック sorts before it";
    EXPECT_EQ(read_file(g.log_path()), "debug " + items[0] + " \n");
}

constexpr const char* kScreenEnv = "TITLEBAR screens\nREG_GLOBAL E2E\nREG_LOCAL SCREENS\n"
                                   "CLIENT_WIDTH 800\nCLIENT_HEIGHT 600\n";

constexpr const char* kWaitingScript = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push -1
    sys.void time_wait 1
    ret
)";

// Full screen with F4 at 800 x 600; the screen dialog from the menu takes
// 1440 x 900 and puts the window back; F4 again fills 1440 x 900.
TEST(FontScreenDialogs, TheScreenDialogFromTheMenuSetsTheFullScreenSize) {
    GameRunner g;
    make_game(g, kScreenEnv, kWaitingScript);
    fs::path input = g.log_path("input.txt");
    write_file(input, "100 key 115 down\n110 key 115 up\n300 menu 40034\n"
                      "1500 key 115 down\n1510 key 115 up\n");
    std::string dialogs = dialogs_file(g, "dialogs.txt", "form SCREENOPTION set 1009 9; ok\n");
    RunResult r = g.run({"--headless", "--input", input.string(), "--dialogs", dialogs, "--run-for",
                         "2500", g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    size_t full = r.err.find("display full screen 800 x 600\n");
    size_t shown = r.err.find("form [スクリーン詳細設定] SCREENOPTION\n");
    size_t entry = r.err.find("form control 1009 combo 0 \"\" \"標準(4:3優先)\" "
                              "\"標準(16:10優先)\" \"標準(16:9優先)\" \"800x600 32Bit 60Hz\"");
    size_t window = r.err.find("display window 800 x 600\n");
    size_t wide = r.err.find("display full screen 1440 x 900\n");
    ASSERT_NE(full, std::string::npos) << r.err;
    ASSERT_NE(shown, std::string::npos) << r.err;
    ASSERT_NE(entry, std::string::npos) << r.err;
    ASSERT_NE(window, std::string::npos) << r.err;
    ASSERT_NE(wide, std::string::npos) << r.err;
    EXPECT_LT(full, shown);
    EXPECT_LT(shown, window);
    EXPECT_LT(window, wide);
    std::string settings = read_file(g.settings_file("E2E", "SCREENS"));
    for (const char* line : {"RegWidth3=1440\n", "RegHeight3=900\n", "FullScWide5=1\n",
                             "FullScFreq=60\n", "FullScBits=32\n", "WinStat=1\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
    }
}

} // namespace
} // namespace tovrel::test
