// Full screen seen from the window: the picture enlarged in fiftieths and
// centred with black borders in the full-screen area, the toggle keys
// debounced, and the window's own size back in window mode.
#include "game_runner.h"
#include "rgb_png.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tovrel::test {
namespace {

constexpr const char* kEnv =
    "TITLEBAR display\nREG_GLOBAL E2E\nREG_LOCAL DISPLAY\nCLIENT_WIDTH 800\nCLIENT_HEIGHT 600\n";

// A red page over the whole picture; full screen at 100 ms.
constexpr const char* kScript = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    locals p:int s:int
    push 600
    push 800
    sys page_create 2
    set.pop _p
    push 0x0000FF
    push 600
    push 800
    push 0
    push 0
    load _p
    sys.void grp_boxfill 6
    load _p
    sys sprite_create 1
    set.pop _s
    push 0
    push 0
    load _s
    sys.void sprite_move 3
    push 100
    sys.void time_wait 1
    push 1
    sys screen_fullscreen 1
    set.pop @full
    push -1
    sys.void time_wait 1
    ret
)";

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool red_at(const Rgb& shot, int x, int y) {
    const uint8_t* p = &shot.pixels[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
}

bool black_at(const Rgb& shot, int x, int y) {
    const uint8_t* p = &shot.pixels[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

TEST(Display, FullScreenFitsTheWideModeAndTheTogglesAreDebounced) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", kScript);
    g.pack("scenario");
    {
        std::filesystem::path settings = g.settings_file("E2E", "DISPLAY");
        std::filesystem::create_directories(settings.parent_path());
        std::ofstream(settings) << "FullScWide5=2\nFullScreenFit=1\n";
    }
    std::filesystem::path input = g.log_path("input.txt");
    // F4 too soon after the switch, F4 to leave, F4 too soon again, Alt+Enter.
    std::ofstream(input) << "600 key 115 down\n610 key 115 up\n"
                            "1500 key 115 down\n1510 key 115 up\n"
                            "1900 key 115 down\n1910 key 115 up\n"
                            "2700 key 18 down\n2710 key 13 down\n2720 key 13 up\n2730 key 18 up\n";
    std::filesystem::path dir = g.log_path("shots");
    std::filesystem::create_directories(dir);
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for", "3000",
                         "--input", input.string(), "--shot-at", "300,1000,1700,2200,2900",
                         "--shot-dir", dir.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    struct Shot {
        int at, width, height;
    };
    for (Shot s : {Shot{300, 1280, 720}, Shot{1000, 1280, 720}, Shot{1700, 800, 600},
                   Shot{2200, 800, 600}, Shot{2900, 1280, 720}}) {
        Rgb shot;
        std::filesystem::path path = dir / ("shot-" + std::to_string(s.at) + ".png");
        ASSERT_TRUE(read_rgb_png(path, shot)) << path;
        EXPECT_EQ(shot.width, s.width) << s.at;
        EXPECT_EQ(shot.height, s.height) << s.at;
        if (s.width == 1280) {
            // Zoom 1200: 960 x 720 from x = 160, black on either side (the
            // zoomed copy's outermost rows and column stay unfilled).
            EXPECT_TRUE(black_at(shot, 150, 360)) << s.at;
            EXPECT_TRUE(red_at(shot, 165, 1)) << s.at;
            EXPECT_TRUE(red_at(shot, 1115, 718)) << s.at;
            EXPECT_TRUE(black_at(shot, 1125, 360)) << s.at;
        } else if (shot.width == 800) {
            EXPECT_TRUE(red_at(shot, 0, 0)) << s.at;
            EXPECT_TRUE(red_at(shot, 799, 599)) << s.at;
        }
    }
    EXPECT_NE(r.err.find("display full screen 1280 x 720\ndisplay window 800 x 600\n"
                         "display full screen 1280 x 720\n"),
              std::string::npos)
        << r.err;
    // The run ended in full screen; the exit leaves it and says so.
    EXPECT_NE(read_text(g.settings_file("E2E", "DISPLAY")).find("WinStat=1"), std::string::npos);
}

// Losing the focus leaves full screen, but not within two seconds of the switch.
TEST(Display, LosingTheFocusLeavesFullScreenOnceTwoSecondsPassed) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", kScript);
    g.pack("scenario");
    std::filesystem::path input = g.log_path("input.txt");
    std::ofstream(input) << "1500 focus out\n1600 focus in\n2500 focus out\n";
    {
        std::filesystem::path settings = g.settings_file("E2E", "DISPLAY");
        std::filesystem::create_directories(settings.parent_path());
        std::ofstream(settings) << "FullScWide5=2\n";
    }
    std::filesystem::path dir = g.log_path("shots");
    std::filesystem::create_directories(dir);
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for", "2800",
                         "--input", input.string(), "--shot-at", "2000,2700", "--shot-dir",
                         dir.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("display full screen 1280 x 720\ndisplay window 800 x 600\n"),
              std::string::npos)
        << r.err;
    Rgb early, late;
    ASSERT_TRUE(read_rgb_png(dir / "shot-2000.png", early));
    ASSERT_TRUE(read_rgb_png(dir / "shot-2700.png", late));
    EXPECT_EQ(early.width, 1280); // the first loss came too soon
    // Without the fit flag the picture sits unenlarged in the middle.
    EXPECT_TRUE(black_at(early, 239, 360));
    EXPECT_TRUE(red_at(early, 240, 60));
    EXPECT_TRUE(red_at(early, 1039, 659));
    EXPECT_TRUE(black_at(early, 1040, 360));
    EXPECT_EQ(late.width, 800);
    EXPECT_TRUE(red_at(late, 400, 300));
    EXPECT_EQ(read_text(g.settings_file("E2E", "DISPLAY")).find("WinStat=1"), std::string::npos);
}

// The menu's full-screen and window items switch the screen mode.
TEST(Display, TheMenuItemsSwitchTheScreenMode) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push -1
    sys.void time_wait 1
    ret
)");
    g.pack("scenario");
    std::filesystem::path input = g.log_path("input.txt");
    std::ofstream(input) << "300 menu 40002\n1600 menu 40003\n2900 menu 40002\n";
    RunResult r =
        g.run({"--headless", "--run-for", "3500", "--input", input.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("display full screen 800 x 600\ndisplay window 800 x 600\n"
                         "display full screen 800 x 600\n"),
              std::string::npos)
        << r.err;
}

} // namespace
} // namespace tovrel::test
