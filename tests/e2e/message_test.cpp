// The message window in the tovrel program: pages of Japanese text laid out
// in a window the game's scripts draw, an English paragraph broken at blanks,
// and a backlog page replayed as it was first shown. Pictures are compared
// with tests/e2e/golden (regenerate with TOVREL_UPDATE_GOLDEN=1).
#include "base/cp932.h"
#include "game_runner.h"
#include "rgb_png.h"
#include "storage/name_hash.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

std::string hash_of(const char* function) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", name_hash(function));
    return text;
}

// Handlers draw the window when it is shown or cleared and the speaker's name
// above it; the line handler waits for a click unless the line has nowait.
std::string window_script(const std::string& story, bool click_to_continue) {
    std::string s = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $frame@GLOBAL
    push 0x00603010
    push 105
    push 300
    push 50
    push 10
    sys get_frontbuffer 0
    sys.void grp_boxfill 6
    push 0x00202020
    push 22
    push 120
    push 24
    push 10
    sys get_frontbuffer 0
    sys.void grp_boxfill 6
    ret
.function $on_show@GLOBAL
    params a:int b:int
    call.void $frame@GLOBAL 0
    ret
.function $on_clear@GLOBAL
    call.void $frame@GLOBAL 0
    ret
.function $on_name@GLOBAL
    params name:str
    push 16
    spush "ＭＳ ゴシック"
    sys.void font_set 2
    push 27
    push 16
    sys get_frontbuffer 0
    sys.void fontout_locate 3
    load _name:str
    sys.void fontout 1
    ret
.function $on_line@GLOBAL
    params page:int x:int y:int w:int h:int nowait:int
    load _y
    load _x
    spush "line"
    sys.void debugout 3
)";
    if (click_to_continue) {
        s += R"(    load _nowait
    jt done
    sys.void input_wait 0
done:
)";
    }
    s += R"(    ret
.function $main@GLOBAL
)";
    const std::pair<const char*, const char*> handlers[] = {{"window_show", "$on_show@GLOBAL"},
                                                            {"window_clear", "$on_clear@GLOBAL"},
                                                            {"speaker_name", "$on_name@GLOBAL"},
                                                            {"line_drawn", "$on_line@GLOBAL"}};
    for (const auto& [event, function] : handlers) {
        s += "    push " + hash_of(function) + "\n    spush event:" + event +
             "\n    sys.void event_add 2\n";
    }
    s += R"(    push 0x00403020
    push 160
    push 320
    push 0
    push 0
    sys get_frontbuffer 0
    sys.void grp_boxfill 6
    push 95
    push 280
    push 58
    push 20
    sys get_frontbuffer 0
    sys.void console_set 5
    push 20
    spush "ＭＳ ゴシック"
    sys.void console_font 2
)";
    return s + story + "    push -1\n    sys.void time_wait 1\n    ret\n";
}

constexpr const char* kEnv = "TITLEBAR message\nREG_GLOBAL E2E\nREG_LOCAL MESSAGE\n"
                             "CLIENT_WIDTH 320\nCLIENT_HEIGHT 160\n";

// Runs the game to 300 ms and compares its screenshot with the golden picture.
void expect_golden(const std::string& env, const std::string& story, const char* golden_name) {
    GameRunner g;
    g.write("fastdata/tovrel.env", std::string(kEnv) + env);
    g.pack("fastdata");
    g.script("start", window_script(story, false));
    g.pack("scenario");
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for", "400",
                         "--shot-at", "300", "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()).find("report"), std::string::npos) << read_file(g.log_path());
    fs::path shot = shots / "shot-300.png";
    fs::path golden = fs::path(TOVREL_GOLDEN_DIR) / golden_name;
    if (const char* update = std::getenv("TOVREL_UPDATE_GOLDEN"); update && *update == '1') {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    }
    Rgb actual, expected;
    ASSERT_TRUE(read_rgb_png(shot, actual)) << shot;
    ASSERT_TRUE(read_rgb_png(golden, expected)) << golden;
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        differing += actual.pixels[i] != expected.pixels[i];
    }
    EXPECT_EQ(differing, 0u) << "the screenshot is " << shot;
}

// A speaker's name above the window and a quotation broken at the box edge:
// continuation lines start under the first character after "「", and a full
// stop that would start a line takes the character before it along.
TEST(MessageWindow, JapaneseTextIsLaidOutInTheGamesWindow) {
    expect_golden(
        "", R"(    text "太郎「吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
    text "泣いていた事は記憶している。」"
    text.end
)",
        "message_page.png");
}

// A thought in "「（…）」" is shown in its parentheses alone, indented after
// "（"; with KINSOKU_TYPE 1 the last cell of each line hangs.
TEST(MessageWindow, AThoughtInParenthesesWithAHangingLastCell) {
    expect_golden("KINSOKU_TYPE 1\n",
                  R"(    text "「（ここはどこなのだろう。見覚えのない景色ばかりが続く。"
    text "道の先に、小さな灯りがひとつ見えた。）」"
    text.end
)",
                  "message_kinsoku.png");
}

// An English paragraph in a game that asks for breaks at blanks.
TEST(MessageWindow, EnglishTextBreaksAtBlanksWithWordWrap) {
    expect_golden("WORDWRAP 1\nNAMEPOPUP 0\n",
                  R"(    text "The cat sat quietly on the warm mat and watched the rain "
    text "fall on the garden."
    text.end
)",
                  "message_wrap.png");
}

// A request the game handles sets the pending text aside: its own text shows
// first, and the text put aside is laid out once the request ends.
TEST(MessageWindow, ARequestSetsThePendingTextAside) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    std::string story = R"(    sys.void console_clear 0
    text "あいうえ"
    sys.void request_begin 0
    text "かき"
    text.end
    sys.void request_end 0
    text.end
    spush "done"
    sys.void debugout 1
)";
    g.script("start", window_script(story, false));
    g.pack("scenario");
    RunResult r = g.run(
        {"--headless", "--log", g.log_path().string(), "--run-for", "1000", g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    size_t first = log.find("debug line ");
    ASSERT_NE(first, std::string::npos) << log;
    size_t second = log.find("debug line ", first + 1);
    EXPECT_NE(second, std::string::npos) << "the text put aside was laid out with the request's\n"
                                         << log;
    EXPECT_LT(second, log.find("debug done")) << log;
}

// In debug mode the "C" key copies the text the window shows to the clipboard.
TEST(MessageWindow, TheDebugCopyKeyTakesTheShownText) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv); // a loose folder: debug mode
    std::string story = R"(    sys.void console_clear 0
    text "花子「こんにちは。」"
    text.end
    push -1
    sys.void time_wait 1
)";
    g.script("start", window_script(story, false));
    g.pack("scenario");
    write_file(g.log_path("input"), "500 key 67 down\n520 key 67 up\n");
    RunResult r = g.run({"--headless", "--input", g.log_path("input").string(), "--run-for", "1000",
                         g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("clipboard 花子「こんにちは。」\\n\\n\n"), std::string::npos) << r.err;
}

// Two pages, a click after each line; a wheel step pages back and replays the
// first page without waits, which then looks as it did when it was first shown.
TEST(MessageWindow, TheBacklogReplaysAPageAsItWasShown) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    std::string story = R"(    sys.void console_clear 0
    line 1
    text "花子「最初のページです。ここに書かれた言葉は後で読み返せます。」"
    text.end
    sys.void console_clear 0
    line 2
    text "二ページ目です。"
    text.end
    sys.void input_wait 0
    push -1
    sys log_prev_page 1
    sys log_prev_page 1
    sys.void log_replay_nowait 1
    spush "replayed"
    sys.void debugout 1
)";
    g.script("start", window_script(story, true));
    g.pack("scenario");
    write_file(g.log_path("input"), "500 click 100 100\n1000 click 100 100\n1500 click 100 100\n"
                                    "1800 click 100 100\n2200 wheel +1\n");
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    RunResult r = g.run({"--headless", "--input", g.log_path("input").string(), "--log",
                         g.log_path().string(), "--run-for", "2600", "--shot-at", "1200,1700,2500",
                         "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    EXPECT_NE(log.find("debug replayed"), std::string::npos) << log;
    Rgb first, second, replayed;
    ASSERT_TRUE(read_rgb_png(shots / "shot-1200.png", first));
    ASSERT_TRUE(read_rgb_png(shots / "shot-1700.png", second));
    ASSERT_TRUE(read_rgb_png(shots / "shot-2500.png", replayed));
    EXPECT_NE(first.pixels, second.pixels);
    EXPECT_EQ(first.pixels, replayed.pixels);
}

// The env's layout switches reach the window: where each line of the same
// text starts and how wide it is.
TEST(MessageWindow, TheEnvsLayoutSwitchesShapeTheLines) {
    struct Case {
        const char* env;
        const char* text;
        const char* lines;
    };
    const Case cases[] = {
        {"", "太郎「あいうえおかきくけこさしすせそたち」", "line 10 10 200 \nline 30 35 180 \n"},
        {"NAMEPOPUP 0\n", "太郎「あいうえおかきくけこさしすせそたち」",
         "line 10 10 200 \nline 70 35 140 \nline 70 60 80 \n"},
        {"SPACEINDENT 0\n", "「あいうえおかきくけこさしすせそたち」",
         "line 10 10 200 \nline 10 35 180 \n"},
        {"INDENTOFFSET 10\n", "「あいうえおかきくけこさしすせそたち」",
         "line 10 10 200 \nline 40 35 140 \nline 40 60 40 \n"},
        {"KINSOKU_TYPE 2\n", "あいうえおかきくけこさし", "line 10 10 160 \nline 10 35 80 \n"},
        {"GYOUTOUKINSOKU さ\n", "あいうえおかきくけこさし", "line 10 10 180 \nline 10 35 60 \n"},
    };
    for (const Case& c : cases) {
        GameRunner g;
        g.write("fastdata/tovrel.env", std::string(kEnv) + to_cp932_or_raw(c.env));
        g.pack("fastdata");
        g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $on_line@GLOBAL
    params page:int x:int y:int w:int h:int nowait:int
    load _w
    load _y
    load _x
    spush "line"
    sys.void debugout 4
    ret
.function $main@GLOBAL
    push )" + hash_of("$on_line@GLOBAL") +
                              R"(
    spush event:line_drawn
    sys.void event_add 2
    push 140
    push 200
    push 10
    push 10
    sys get_frontbuffer 0
    sys.void console_set 5
    text ")" + c.text + R"("
    text.end
    sys.void system_end 0
    ret
)");
        g.pack("scenario");
        RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string lines = read_file(g.log_path());
        for (size_t at; (at = lines.find("debug ")) != std::string::npos;) {
            lines.erase(at, 6);
        }
        EXPECT_EQ(lines, c.lines) << c.env;
    }
}

} // namespace
} // namespace tovrel::test
