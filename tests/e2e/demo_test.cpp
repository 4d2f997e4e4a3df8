// The sample game as the build makes it (demo/), run headless: it must find and
// show its pictures and end by itself.
#include "game_runner.h"
#include "rgb_png.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

TEST(SampleGame, ShowsItsPicturesAndEndsByItself) {
    GameRunner g;
    for (const char* arc : {"fastdata.arc", "data.arc", "scenario.arc"}) {
        fs::copy_file(fs::path(TOVREL_DEMO_DIR) / arc, g.game() / arc);
    }
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    // The title menu's start button, by the mouse.
    write_file(g.log_path("input"), "1550 move 700 498\n1600 click 700 498\n");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--input",
                         g.log_path("input").string(), "--shot-at", "1500,2500", "--shot-dir",
                         shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    EXPECT_NE(log.find("debug sample game: title picture 800 600 \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: title menu 1 \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: walk done \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: ending at "), std::string::npos) << log;

    // The title fully shown is the scrambled title picture, unscrambled exactly,
    // with two lines of text drawn into the band below its letters.
    Rgb shot, title;
    ASSERT_TRUE(read_rgb_png(shots / "shot-1500.png", shot));
    ASSERT_TRUE(read_rgb_png(fs::path(TOVREL_DEMO_ART) / "title.png", title));
    ASSERT_TRUE(shot.width == title.width && shot.height == title.height);
    size_t outside = 0, inside = 0;
    for (int32_t y = 0; y < shot.height; ++y) {
        bool band = y >= 480 && y < 580;
        for (int32_t x = 0; x < shot.width; ++x) {
            size_t i = (size_t(y) * size_t(shot.width) + size_t(x)) * 3;
            bool same = std::equal(&shot.pixels[i], &shot.pixels[i] + 3, &title.pixels[i]);
            (band ? inside : outside) += same ? 0 : 1;
        }
    }
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(inside, 2000u) << "no text and no buttons under the title";

    // On the field, only the character differs: inside one 64 x 96 frame on the
    // road, and only where the frame is not transparent.
    Rgb walk, field;
    ASSERT_TRUE(read_rgb_png(shots / "shot-2500.png", walk));
    ASSERT_TRUE(read_rgb_png(fs::path(TOVREL_DEMO_ART) / "field.png", field));
    ASSERT_EQ(walk.pixels.size(), field.pixels.size());
    int32_t left = walk.width, right = -1, top = walk.height, bottom = -1;
    size_t differing = 0;
    for (int32_t y = 0; y < walk.height; ++y) {
        for (int32_t x = 0; x < walk.width; ++x) {
            size_t i = (size_t(y) * size_t(walk.width) + size_t(x)) * 3;
            if (!std::equal(&walk.pixels[i], &walk.pixels[i] + 3, &field.pixels[i])) {
                ++differing;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(differing, 0u) << "no character on the field";
    EXPECT_LT(right - left, 64);
    EXPECT_GE(top, 404);
    EXPECT_LT(bottom, 404 + 96);
    EXPECT_LT(differing, size_t(64 * 96 / 2)) << "the frame's transparent parts were drawn";
}

TEST(SampleGame, TheTitleMenuQuitsByKeyboardOrController) {
    // Three steps down from the first button reach おわる; Enter or the
    // controller's confirm button chooses it.
    const char* inputs[] = {
        "1200 key 40 down\n1210 key 40 up\n1300 key 40 down\n1310 key 40 up\n"
        "1400 key 40 down\n1410 key 40 up\n1500 key 13 down\n1510 key 13 up\n",
        "1200 pad 0 down down\n1250 pad 0 down up\n1300 pad 0 down down\n"
        "1350 pad 0 down up\n1400 pad 0 down down\n1450 pad 0 down up\n"
        "1500 pad 0 a down\n1550 pad 0 a up\n",
    };
    for (const char* input : inputs) {
        GameRunner g;
        for (const char* arc : {"fastdata.arc", "data.arc", "scenario.arc"}) {
            fs::copy_file(fs::path(TOVREL_DEMO_DIR) / arc, g.game() / arc);
        }
        write_file(g.log_path("input"), input);
        RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--input",
                             g.log_path("input").string(), g.game().string()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string log = read_file(g.log_path());
        EXPECT_NE(log.find("debug sample game: title menu 3 \n"), std::string::npos) << log;
        EXPECT_EQ(log.find("walk done"), std::string::npos) << log;
    }
}

} // namespace
} // namespace tovrel::test
