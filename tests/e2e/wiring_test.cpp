// The calls that other subsystems answer, the reset of the run state and the
// input path, as the shipped program runs them on small generated games.
#include "game_runner.h"
#include "rgb_png.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

// The client size is also what the first query must answer, and the pixel positions read further
// down rely on it.
constexpr const char* kEnv = "TITLEBAR wiring\nREG_GLOBAL E2E\nREG_LOCAL WIRING\n"
                             "CLIENT_WIDTH 320\nCLIENT_HEIGHT 200\n";

// Packs both folders, which makes this a product game. The test of the development game leaves the
// packing out and so cannot use this helper.
void make_game(GameRunner& g, const std::string& source) {
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", source);
    g.pack("scenario");
}

// Puts the file beside the log, outside the game folder, and returns its path ready to be passed
// as an option's value. It must be called before the run that reads it.
std::string args_file(GameRunner& g, const std::string& name, const std::string& text) {
    std::filesystem::path p = g.log_path(name);
    write_file(p, text);
    return p.string();
}

// Each answer is written by debugout: the label first, then the values.
constexpr const char* kAnsweredCalls = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys client_width 0
    sys client_height 0
    sys difficulty_get 0
    sys game_speed_get 0
    spush "queries"
    sys.void debugout 5

    push 1
    sys.void drop_accept 1
    sys input_wait 0
    sys time_get 0
    spush "click"
    sys.void debugout 3
    sys drop_get_file 0
    spush "drop"
    sys.void debugout 2

    sys.void click_suppress_set 0
    sys input_wait 0
    sys time_get 0
    spush "after suppression"
    sys.void debugout 3

    sys.void input_lock 0
    push 400
    sys.void time_wait 1
    sys.void input_unlock 0
    sys input_wait 0
    sys time_get 0
    spush "after lock"
    sys.void debugout 3

    sys input_wait 0
    sys input_wait 0
    sys input_wait 0
    sys input_wait 0
    spush "buttons and wheel"
    sys.void debugout 5

    push 2
    spush "Wall.BMP"
    sys wallpaper_set 2
    spush "wallpaper"
    sys.void debugout 2

    push 1
    sys.void fast_mode_flag_set 1
    sys.void system_end 0
    ret
)";

TEST(Wiring, TheCallsThatOtherSubsystemsAnswerGiveRealValues) {
    GameRunner g;
    make_game(g, kAnsweredCalls);
    // The script asks for "Wall.BMP", so the name has to be found without regard to case. Two
    // bytes are enough: the headless run reports the wallpaper and needs no real picture.
    g.write("wall.bmp", "BM");
    // Stored before the start, so the difficulty and speed queries must answer 3 and 2 from here.
    write_file(g.settings_file("E2E", "WIRING"), "NANIDO=3\nGameSpeed=2\n");
    // The drop comes before the click that ends the first wait; the three
    // clicks within 350 ms of each other after click_suppress_set are
    // swallowed; the click under the lock is never seen.
    std::string input = args_file(g, "input",
                                  "200 drop /tmp/ゲーム/台本.png\n"
                                  "300 click 10 10\n"
                                  "400 click 10 10\n500 click 10 10\n600 click 10 10\n"
                                  "700 click 10 10\n"
                                  "900 click 10 10\n"
                                  "1200 click 10 10\n"
                                  "1500 click 10 10 right\n1600 click 10 10 middle\n"
                                  "1700 wheel +1\n1800 wheel -1\n");
    // The clicks at 400, 500 and 600 are swallowed and the one at 700 ends the second wait. The
    // lock then lasts from 701 to about 1101, which covers the click at 900, so the third wait
    // ends with the click at 1200.
    RunResult r =
        g.run({"--headless", "--input", input, "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // debugout writes the value pushed last first, so the queries read backwards: speed,
    // difficulty, height, width. The four waits likewise show 16 8 4 2 for right button 2, middle
    // button 4, wheel up 8 and wheel down 16. A click at 300 is seen by the script at 301.
    EXPECT_EQ(read_file(g.log_path()), "debug queries 2 3 200 320 \n"
                                       "debug click 301 1 \n"
                                       "debug drop /tmp/ゲーム/台本.png \n"
                                       "debug after suppression 701 1 \n"
                                       "debug after lock 1201 1 \n"
                                       "debug buttons and wheel 16 8 4 2 \n"
                                       "debug wallpaper 1 \n");
    // The path must have the spelling on disk, wall.bmp, not the one in the script; the style is
    // the 2 the script pushed.
    std::string wallpaper = "wallpaper " + (g.game() / "wall.bmp").string() + " style 2\n";
    EXPECT_NE(r.err.find(wallpaper), std::string::npos) << r.err;
    // Read only after the program has ended; the flag the script set must by then be in the
    // settings file.
    std::string settings = read_file(g.settings_file("E2E", "WIRING"));
    EXPECT_NE(settings.find("FastModeFlg_AR=1"), std::string::npos) << settings;
}

TEST(Wiring, GlobalVariablesAreEmptyInTheEntryAndAfterAStartOver) {
    GameRunner g;
    // Returning from $main starts the game over. #runs survives that and counts the runs: at 1 the
    // script returns, at 2 it ends the program. Without the counter the game would start over
    // without end.
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    push 7
    set.pop @seen
    ret
.function $main@GLOBAL
    load @seen
    spush "seen"
    sys.void debugout 2
    push 5
    set.pop @seen
    load #runs
    push 1
    add
    set.pop #runs
    load #runs
    push 2
    lt
    jt again
    sys.void system_end 0
again:
    ret
)");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // $init assigns 7 and the first run leaves 5 in @seen, yet both runs read 0 on entry: neither
    // value may reach $main.
    EXPECT_EQ(read_file(g.log_path()), "debug seen 0 \ndebug seen 0 \n");
}

TEST(Wiring, SetStartScriptChoosesTheScriptOfTheNextStart) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    // The call leaves the running script alone: the line "set" is still written after it. The
    // return from $main then brings the next start, which takes the chosen script.
    g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "second"
    sys set_start_script 1
    spush "set"
    sys.void debugout 2
    ret
)");
    // This script has to end the program itself, since a return would start it over once more.
    g.script("second", R"(.entry $main@SECOND
.function $main@SECOND
    spush "second runs"
    sys.void debugout 1
    sys.void system_end 0
    ret
)");
    g.pack("scenario");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug set 7 \ndebug second runs \n");
}

// The pixel at (x, y) as 0xRRGGBB.
uint32_t pixel(const Rgb& image, int32_t x, int32_t y) {
    // Rows follow each other without padding, three bytes to a pixel: in a picture 320 wide, (160,
    // 100) starts at (100 * 320 + 160) * 3 = 96480. Nothing checks the range, so callers must pass
    // a point inside the picture.
    size_t i = (size_t(y) * size_t(image.width) + size_t(x)) * 3;
    return uint32_t(image.pixels[i]) << 16 | uint32_t(image.pixels[i + 1]) << 8 |
           image.pixels[i + 2];
}

TEST(Wiring, TheStartPageIsShownAgainAfterARunThatShowedAnotherPage) {
    // The first run shows a page of its own and starts over; the second fills
    // the front page blue.
    GameRunner g;
    // Script colours have red in the low byte, the reverse of what pixel() returns: 0x0000FF fills
    // the page red and 0xFF0000 fills it blue. #runs picks the branch: 1 is not greater than 1, so
    // the first run makes its own page, and the second run jumps.
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    locals p:int
    load #runs
    push 1
    add
    set.pop #runs
    load #runs
    push 1
    gt
    jt second
    push 200
    push 320
    sys page_create 2
    set.pop _p
    push 0x0000FF
    push 200
    push 320
    push 0
    push 0
    load _p
    sys.void grp_boxfill 6
    load _p
    sys.void set_frontbuffer 1
    push 100
    sys.void time_wait 1
    ret
second:
    push 0xFF0000
    push 200
    push 320
    push 0
    push 0
    sys get_frontbuffer 0
    sys.void grp_boxfill 6
    push -1
    sys.void time_wait 1
    ret
)");
    std::filesystem::path shots = g.log_path("shots");
    std::filesystem::create_directories(shots);
    // The first run waits 100 ms before it starts over, so the shot at 50 ms belongs to it and the
    // one at 500 ms to the second run, which waits without end until --run-for stops it.
    RunResult r = g.run({"--headless", "--run-for", "600", "--shot-at", "50,500", "--shot-dir",
                         shots.string(), "--log", g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "");
    Rgb first, second;
    ASSERT_TRUE(read_rgb_png(shots / "shot-50.png", first));
    ASSERT_TRUE(read_rgb_png(shots / "shot-500.png", second));
    EXPECT_EQ(pixel(first, 160, 100), 0xFF0000u) << "the first run's own page";
    // The expected values are in RGB order, so the script's 0x0000FF is looked for as 0xFF0000.
    EXPECT_EQ(second.width, 320);
    EXPECT_EQ(pixel(second, 160, 100), 0x0000FFu) << "the start page, filled blue";
}

TEST(Wiring, AScriptMessageBoxShowsTheCurrentPictureFirst) {
    GameRunner g;
    // The wait comes before the fill, so frames shown earlier cannot contain the green. Between
    // the fill and the box there is no wait that would show the picture by itself.
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 100
    sys.void time_wait 1
    push 0x00FF00
    push 200
    push 320
    push 0
    push 0
    sys get_frontbuffer 0
    sys.void grp_boxfill 6
    spush "look"
    sys.void message_box 1
    sys.void system_end 0
    ret
)");
    std::filesystem::path shots = g.log_path("shots");
    std::filesystem::create_directories(shots);
    // The box comes in the pass at 100 ms and the game ends right after it, so
    // only a frame shown for the box can give the screenshot at 100 ms.
    RunResult r =
        g.run({"--headless", "--shot-at", "100", "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Rgb shot;
    ASSERT_TRUE(read_rgb_png(shots / "shot-100.png", shot)) << "no frame was shown before the box";
    // The fill covers the whole page, so any point would do; green also reads the same in both
    // byte orders.
    EXPECT_EQ(pixel(shot, 10, 10), 0x00FF00u);
}

TEST(Wiring, ADevelopmentGameShowsTheNoticeAndTheWatchedVariablesInTheStatusBar) {
    GameRunner g;
    // Neither folder is packed, and that is what makes this a development game.
    g.write("fastdata/tovrel.env", kEnv);
    // The wait after the assignments keeps the game running for a while, so the status bar can
    // take up the new values before the program ends.
    g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 42
    set.pop @score
    push 7
    set.pop #plays
    push 100
    sys.void time_wait 1
    sys.void system_end 0
    ret
)");
    write_file(g.settings_file("E2E", "WIRING"), "WatchList=@score #plays @missing\n");
    RunResult r = g.run({"--headless", g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The text searched for spans two lines, so the notice must be closed with nothing written in
    // between.
    size_t notice =
        r.err.find("notice [BOOTING TOVREL...] フォルダ情報の読み込み中…\nnotice closed\n");
    size_t first = r.err.find("status ヘルプ -> バージョン情報で変数のウオッチが可能です");
    size_t watched = r.err.find("status 42 7 ??? \n");
    EXPECT_NE(notice, std::string::npos) << r.err;
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_NE(watched, std::string::npos) << r.err;
    // The order matters as much as the presence: the notice is over before the bar shows its hint,
    // and the hint comes before the values.
    EXPECT_LT(notice, first);
    EXPECT_LT(first, watched);
}

TEST(Wiring, AProductGameHasNeitherNoticeNorStatusBar) {
    GameRunner g;
    make_game(g, ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                 ".function $main@GLOBAL\nsys.void system_end 0\nret\n");
    // A watch list is stored here too, so a missing status bar comes from the game being packed
    // and not from having nothing to watch.
    write_file(g.settings_file("E2E", "WIRING"), "WatchList=@score\n");
    RunResult r = g.run({"--headless", g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("notice"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("status"), std::string::npos) << r.err;
}

// Holding Ctrl skips: forced skip, or with the stored FastModeFlg_AR read skip
// only, which an unread line switches off again.
TEST(Wiring, TheStoredFastModeFlagChoosesWhatCtrlSkips) {
    // Ctrl goes down at 100 ms. Forced skip cuts the wait of 5000 ms short and the script sees
    // 101; with the flag at 1 the wait runs its full length.
    const std::pair<const char*, const char*> kCases[] = {
        {"FastModeFlg_AR=0\n", "debug waited 101 \n"},
        {"FastModeFlg_AR=1\n", "debug waited 5000 \n"},
    };
    for (const auto& [settings, expected] : kCases) {
        // A new game folder for each case, so that settings stored by the first run cannot reach
        // the second.
        GameRunner g;
        g.write("fastdata/tovrel.env", std::string(kEnv) + "CTRLKEYDEF 1\n");
        g.pack("fastdata");
        g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 5000
    sys.void time_wait 1
    sys time_get 0
    spush "waited"
    sys.void debugout 2
    sys.void system_end 0
    ret
)");
        g.pack("scenario");
        write_file(g.settings_file("E2E", "WIRING"), settings);
        // Key 17 is the virtual-key code of Ctrl. It is held for 200 ms, well inside the wait, so
        // a skip that works must end the wait early.
        std::string input = args_file(g, "input", "100 key 17 down\n300 key 17 up\n");
        RunResult r = g.run(
            {"--headless", "--input", input, "--log", g.log_path().string(), g.game().string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(g.log_path()), expected) << settings;
    }
}

// screen_set_size gives the window the client size asked for.
TEST(Wiring, ScreenSetSizeGivesTheWindowTheClientSize) {
    GameRunner g;
    // The height is pushed before the width, so the call receives 640 x 480. That differs from the
    // 320 x 200 of the settings, so an ignored call would show in the picture's size.
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 480
    push 640
    sys.void screen_set_size 2
    spush "after text"
    sys.void debugout 1
    push -1
    sys.void time_wait 1
    ret
)");
    std::filesystem::path shots = g.log_path("shots");
    std::filesystem::create_directories(shots);
    RunResult r = g.run({"--headless", "--run-for", "200", "--shot-at", "100", "--shot-dir",
                         shots.string(), "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The script must go on after the resize, with no message of its own in the log.
    EXPECT_EQ(read_file(g.log_path()), "debug after text \n");
    Rgb shot;
    ASSERT_TRUE(read_rgb_png(shots / "shot-100.png", shot));
    // The screenshot has the size of the client area, so it serves to measure the window in a
    // headless run.
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
}

} // namespace
} // namespace tovrel::test
