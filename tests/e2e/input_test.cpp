// The main window's menu commands, function keys, input calls, buttons and
// controllers as the shipped program runs them headless on generated games.
#include "game_runner.h"
#include "rgb_png.h"
#include "storage/name_hash.h"
#include "support/xvfb_server.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

std::string env_with(const std::string& extra) {
    return "TITLEBAR input\nREG_GLOBAL E2E\nREG_LOCAL INPUT\nCLIENT_WIDTH 320\n"
           "CLIENT_HEIGHT 200\n" +
           extra;
}

void make_game(GameRunner& g, const std::string& env, const std::string& source) {
    g.write("fastdata/tovrel.env", env);
    g.pack("fastdata");
    g.script("start", source);
    g.pack("scenario");
}

std::string file_of(GameRunner& g, const std::string& name, const std::string& text) {
    std::filesystem::path p = g.log_path(name);
    write_file(p, text);
    return p.string();
}

std::string push_function(const char* name) {
    char line[48];
    std::snprintf(line, sizeof line, "    push 0x%08X\n", name_hash(name));
    return line;
}

// The skip flags (auto 4, read skip 2, forced 1) 200 ms on, twice; the
// difficulty; a wait for the backlog key; key_get_async; a click wait; then
// the flags until a skip starts.
constexpr const char* kReport = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 200
    sys.void time_wait 1
    sys skip_get_flags 0
    spush "f6"
    sys.void debugout 2
    push 200
    sys.void time_wait 1
    sys skip_get_flags 0
    spush "esc"
    sys.void debugout 2
    push 200
    sys.void time_wait 1
    sys difficulty_get 0
    spush "difficulty"
    sys.void debugout 2
    sys input_wait 0
    spush "page up"
    sys.void debugout 2
    push 100
    sys.void time_wait 1
    push 126
    sys key_get_async 1
    push 200
    sys key_get_async 1
    spush "async 200 126"
    sys.void debugout 3
    sys input_wait 0
    sys time_get 0
    spush "click after enter"
    sys.void debugout 3
wait_skip:
    push 10
    sys.void time_wait 1
    sys skip_get_flags 0
    push 0
    eq
    jt wait_skip
    sys skip_get_flags 0
    spush "forced skip item"
    sys.void debugout 2
    sys.void system_end 0
    ret
)";

TEST(MainWindowInput, MenuCommandsAndFunctionKeysReachTheGame) {
    struct Case {
        const char* env;
        const char* at_700; // what ends the wait for code 33
        const char* log;
    };
    constexpr const char* kTail =
        "debug async 200 126 -32768 0 \ndebug click after enter 1001 1 \n";
    const Case cases[] = {
        {"", "700 wheel +1\n",
         "debug f6 4 \ndebug esc 0 \ndebug difficulty 2 \ndebug page up 8 \n"},
        // F8 opens the backlog (Page Up) here; there is no forced skip item,
        // so the run ends by its time limit.
        {"LUMAMENU 1\n", "700 key 119 down\n710 key 119 up\n",
         "debug f6 4 \ndebug esc 0 \ndebug difficulty 2 \ndebug page up 8 \n"},
        // Without the function keys F6 does nothing; the backlog item stays.
        {"LUMAMENU 1\nFNDISABLE 1\n", "700 menu 40015\n",
         "debug f6 0 \ndebug esc 0 \ndebug difficulty 2 \ndebug page up 8 \n"},
    };
    for (const Case& c : cases) {
        GameRunner g;
        make_game(g, env_with(c.env), kReport);
        // F6 at 100; Esc, a right-click key, leaves skip mode; a difficulty;
        // code 127 held; Enter presses no left button, the click does; the
        // forced skip item.
        std::string input =
            file_of(g, "input",
                    std::string("100 key 117 down\n110 key 117 up\n300 key 27 down\n"
                                "310 key 27 up\n450 menu 40020\n") +
                        c.at_700 +
                        "750 key 127 down\n900 key 13 down\n910 key 13 up\n"
                        "1000 click 10 10\n1100 menu 40008\n");
        RunResult r = g.run({"--headless", "--run-for", "3000", "--input", input, "--log",
                             g.log_path().string(), g.game().string()});
        EXPECT_EQ(r.status, 0) << r.err;
        std::string expected = std::string(c.log) + kTail;
        if (std::string(c.env).empty()) {
            expected += "debug forced skip item 1 \n";
        }
        EXPECT_EQ(read_file(g.log_path()), expected) << c.env;
    }
}

// A dropped source file goes to the compiler; only its success while the
// compile is pending starts the game over. A failed compile, or another file
// dropped after the source, forgets the compile.
TEST(MainWindowInput, ACompiledDroppedSourceStartsTheGameOver) {
    GameRunner g;
    make_game(g, env_with(""), R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys time_get 0
    spush "main"
    sys.void debugout 2
    push -1
    sys.void time_wait 1
    ret
)");
    std::string input = file_of(g, "input",
                                "100 drop /tmp/game/scene.tvs\n150 program-exit 3\n"
                                "200 program-exit 0\n300 drop /tmp/game/scene.tvs\n"
                                "350 drop /tmp/game/scene.png\n400 program-exit 0\n"
                                "500 drop /tmp/game/SCENE.TXT\n600 program-exit 0\n"
                                "700 program-exit 0\n");
    RunResult r = g.run({"--headless", "--allow-tools", "--run-for", "1000", "--input", input,
                         "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()),
              "debug main 0 \ncompiled: the scripts are reloaded\ndebug main 600 \n");
}

TEST(MainWindowInput, TheCloseItemAsksAndTheTitleItemStartsOver) {
    GameRunner g;
    make_game(g, env_with(""), R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    load #runs
    push 1
    add
    set.pop #runs
    load #runs
    spush "run"
    sys.void debugout 2
    push -1
    sys.void time_wait 1
    ret
)");
    std::string input = file_of(g, "input", "200 menu 40017\n400 menu 40017\n600 menu 40001\n");
    std::string answers = file_of(g, "answers", "yes\nno\nyes\n");
    RunResult r = g.run({"--headless", "--input", input, "--answers", answers, "--log",
                         g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug run 1 \n"
                                       "box question タイトルに戻ります。よろしいですか？ -> yes\n"
                                       "debug run 2 \n"
                                       "box question タイトルに戻ります。よろしいですか？ -> no\n"
                                       "box question 終了してよろしいですか？ -> yes\n");
}

// Three buttons with the Enter key: the cursor keys or a controller move the
// focus, Enter or the controller's confirm button clicks; the mouse as well.
std::string button_game() {
    std::string s = ".entry $main@GLOBAL\n.function $init@GLOBAL\n    ret\n"
                    ".function $clicked@GLOBAL\n    params id:int x:int y:int w:int h:int\n"
                    "    load _id\n    spush \"clicked\"\n    sys.void debugout 2\n"
                    "    load _id\n    set.pop @chosen\n    ret\n"
                    ".function $main@GLOBAL\n    push 1\n    sys.void joy_set_use 1\n";
    for (int id = 1; id <= 3; ++id) {
        s += "    push 13\n" + push_function("$clicked@GLOBAL") + "    push 0\n    push 0\n" +
             "    push 40\n    push 80\n    push 100\n    push " + std::to_string(id * 100 - 90) +
             "\n    push " + std::to_string(id) + "\n    sys.void button_add 9\n";
    }
    s += "loop:\n    sys.void button_poll 0\n    push 10\n    sys.void time_wait 1\n"
         "    load @chosen\n    push 0\n    eq\n    jt loop\n"
         "    sys mouse_get_y 0\n    sys mouse_get_x 0\n    spush \"at\"\n    sys.void debugout 3\n"
         "    push 0\n    set.pop @chosen\n    jmp loop\n";
    return s;
}

TEST(MainWindowInput, ButtonsFollowKeysControllersAndTheMouse) {
    GameRunner g;
    make_game(g, env_with("JOYUSE 1\n"), button_game());
    // Keys: Right twice from the first focus, Enter. Controller: left on the
    // d-pad, its bottom face button (Enter). Mouse: a click on the first.
    std::string input = file_of(g, "input",
                                "100 key 39 down\n110 key 39 up\n200 key 39 down\n210 key 39 up\n"
                                "300 key 39 down\n310 key 39 up\n400 key 13 down\n410 key 13 up\n"
                                "600 pad 0 left down\n650 pad 0 left up\n800 pad 0 a down\n"
                                "850 pad 0 a up\n900 move 30 120\n1000 click 30 120\n");
    RunResult r = g.run({"--headless", "--run-for", "1500", "--input", input, "--log",
                         g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug clicked 3 \ndebug at 250 120 \n"
                                       "debug clicked 2 \ndebug at 150 120 \n"
                                       "debug clicked 1 \ndebug at 30 120 \n");
}

TEST(MainWindowInput, TheDesktopWindowShowsTheMenuBarAboveThePicture) {
    XvfbServer server;
    if (!server.start()) {
        GTEST_SKIP() << "no Xvfb here";
    }
    GameRunner g;
    g.set_env("DISPLAY", server.display());
    g.set_env("SDL_VIDEODRIVER", "x11");
    write_file(g.log_path("leaks.supp"), "leak:libdbus-1.so\nleak:libfontconfig.so\n");
    g.set_env("LSAN_OPTIONS", "suppressions=" + g.log_path("leaks.supp").string());
    make_game(g, env_with(""), R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push -1
    sys.void time_wait 1
    ret
)");
    std::filesystem::path shots = g.log_path("shots");
    std::filesystem::create_directories(shots);
    RunResult r = g.run({"--run-for", "1500", "--shot-at", "1000", "--shot-dir", shots.string(),
                         g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    Rgb shot;
    ASSERT_TRUE(read_rgb_png(shots / "shot-1000.png", shot));
    EXPECT_EQ(shot.width, 320);
    ASSERT_GT(shot.height, 200) << "the bar adds to the client height";
    int32_t bar = shot.height - 200;
    auto grey = [&](int32_t x, int32_t y) {
        return shot.pixels[(size_t(y) * 320 + size_t(x)) * 3];
    };
    EXPECT_GT(grey(310, bar / 2), 0x80) << "the light menu bar";
    EXPECT_EQ(grey(160, bar + 100), 0) << "the black front page below it";
}

} // namespace
} // namespace tovrel::test
