// The sample game's mahjong scene: a wheel step moves the marker, a click
// discards the marked tile, a computer player takes its turn and the win is
// scored and written on the table.
#include "game_runner.h"
#include "rgb_png.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// Gives the first number after the label in the log, or -1 when the label is missing. The 7 skips
// "debug " (six characters) and the space after the label; atoi then stops at the first character
// that is not a digit.
int logged_int(const std::string& log, const std::string& label) {
    size_t at = log.find("debug " + label + " ");
    if (at == std::string::npos) {
        return -1;
    }
    return std::atoi(log.c_str() + at + label.size() + 7);
}

// Counts exact colour matches over the full width in rows y0 up to but not including y1. The
// picture must have at least y1 rows, as the index is not checked.
size_t pixels_of(const Rgb& shot, int32_t y0, int32_t y1, uint8_t r, uint8_t g, uint8_t b) {
    size_t n = 0;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = 0; x < shot.width; ++x) {
            const uint8_t* p = &shot.pixels[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
            n += p[0] == r && p[1] == g && p[2] == b ? 1 : 0;
        }
    }
    return n;
}

TEST(SampleGame, TheMahjongSceneDiscardsByClickAndScoresAWin) {
    GameRunner g;
    for (const char* arc : {"fastdata.arc", "data.arc", "scenario.arc"}) {
        fs::copy_file(fs::path(TOVREL_DEMO_DIR) / arc, g.game() / arc);
    }
    // A first run without input finds out when the hand appears, and the second run's input and
    // pictures are timed from that. This relies on both runs reaching the scene at the same time.
    RunResult first =
        g.run({"--headless", "--log", g.log_path("first.log").string(), g.game().string()});
    ASSERT_EQ(first.status, 0) << first.err;
    int shown = logged_int(read_file(g.log_path("first.log")), "mahjong: hand shown at");
    ASSERT_GT(shown, 0);

    fs::path input = g.log_path("input");
    // If the hand is shown at 5000, the wheel turns at 5100, the first picture is taken at 5200,
    // the click comes at 5300 and the second picture at 7600. The first picture must stay between
    // wheel and click to show the moved marker with all fourteen tiles.
    write_file(input, std::to_string(shown + 100) + " wheel +1\n" + std::to_string(shown + 300) +
                          " click 400 300\n");
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    std::string hand_at = std::to_string(shown + 200);
    std::string win_at = std::to_string(shown + 2600);
    RunResult r =
        g.run({"--headless", "--input", input.string(), "--log", g.log_path().string(), "--shot-at",
               hand_at + "," + win_at, "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    // debugout writes the last pushed first: the tile, then the slot.
    size_t at = log.find("debug mahjong: discard ");
    ASSERT_NE(at, std::string::npos) << log;
    int tile = -1, slot = -1;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "debug mahjong: discard %d %d", &tile, &slot), 2);
    // The fourteen slots count from 0, so one step left from the last, 13, gives 12.
    EXPECT_EQ(slot, 12) << "the wheel moved the marker one slot left";
    EXPECT_TRUE(tile >= 10 && tile < 380) << tile;
    EXPECT_NE(log.find("debug mahjong: com discard "), std::string::npos);
    // These are 13 units, 20 fu and 2 han, the same score as the win in mahjong_test.cpp.
    EXPECT_NE(log.find("debug mahjong: win 13 20 2 \n"), std::string::npos) << log;

    Rgb hand, win;
    ASSERT_TRUE(read_rgb_png(shots / ("shot-" + hand_at + ".png"), hand));
    ASSERT_TRUE(read_rgb_png(shots / ("shot-" + win_at + ".png"), win));
    // The limit is 2800 pixels of the face colour, an average of 200 for each tile.
    EXPECT_GT(pixels_of(hand, 470, 514, 250, 246, 230), size_t(14 * 200)) << "fourteen tile faces";
    EXPECT_GT(pixels_of(hand, 518, 522, 255, 208, 0), size_t(100)) << "the marker";
    // No pure white may be in these rows before the win, or the count below would not prove that
    // the score was written.
    EXPECT_EQ(pixels_of(hand, 250, 340, 255, 255, 255), 0u);
    EXPECT_GT(pixels_of(win, 250, 340, 255, 255, 255), size_t(300)) << "the score as text";
}

} // namespace
} // namespace tovrel::test
