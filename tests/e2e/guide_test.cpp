// The first-game guide (docs/authoring.md) as a reader follows it: its settings
// file and script, taken from the guide itself, make a game that the program
// plays loose and packed.
#include "game_runner.h"
#include "png_fixture.h"
#include "rgb_png.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// The text of the guide's one block fenced as ```kind.
std::string guide_block(const std::string& kind) {
    std::string guide = read_file(fs::path(TOVREL_DOCS_DIR) / "authoring.md");
    std::string fence = "```" + kind + "\n";
    size_t start = guide.find(fence);
    EXPECT_NE(start, std::string::npos) << kind;
    if (start == std::string::npos) {
        return "";
    }
    start += fence.size();
    EXPECT_EQ(guide.find(fence, start), std::string::npos) << "one " << kind << " block";
    return guide.substr(start, guide.find("```\n", start) - start);
}

// A 640 x 480 picture, a different colour in each quarter.
std::vector<uint8_t> title_png() {
    PngRecipe r;
    r.width = 640;
    r.height = 480;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            r.rows.push_back(uint8_t(x < 320 ? 200 : 40));
            r.rows.push_back(uint8_t(y < 240 ? 180 : 60));
            r.rows.push_back(120);
        }
    }
    return make_png(r);
}

void make_guide_game(GameRunner& g) {
    g.write("fastdata/tovrel.env", guide_block("env"));
    std::vector<uint8_t> png = title_png();
    g.write("data/title.png", std::string(png.begin(), png.end()));
    g.script("start", guide_block("tvs"));
}

// Shown at 1.2 s, clicked at 1.5 s, gone by the end.
void play_and_check(GameRunner& g) {
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    write_file(g.log_path("clicks.txt"), "1500 click 320 240\n");
    RunResult r = g.run({"--headless", "--input", g.log_path("clicks.txt").string(), "--log",
                         g.log_path().string(), "--shot-at", "1200", "--shot-dir", shots.string(),
                         g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug shown \ndebug the end \n");
    Rgb shot;
    ASSERT_TRUE(read_rgb_png(shots / "shot-1200.png", shot));
    ASSERT_EQ(shot.width, 640);
    auto at = [&](int32_t x, int32_t y) {
        size_t i = (size_t(y) * 640 + size_t(x)) * 3;
        return std::vector<int>{shot.pixels[i], shot.pixels[i + 1], shot.pixels[i + 2]};
    };
    EXPECT_EQ(at(10, 10), (std::vector<int>{200, 180, 120}));
    EXPECT_EQ(at(630, 470), (std::vector<int>{40, 60, 120}));
    size_t text = 0;
    for (int32_t y = 420; y < 444; ++y) {
        for (int32_t x = 40; x < 320; ++x) {
            text += at(x, y) == std::vector<int>{255, 255, 255};
        }
    }
    EXPECT_GT(text, 100u) << "the line of text";
}

TEST(Guide, TheFirstGamePlaysInDebugMode) {
    GameRunner g;
    make_guide_game(g);
    play_and_check(g);
    EXPECT_TRUE(fs::exists(g.game() / "debugout.log"));
}

TEST(Guide, TheFirstGamePlaysPacked) {
    GameRunner g;
    make_guide_game(g);
    for (const char* folder : {"fastdata", "scenario", "data"}) {
        g.pack(folder);
    }
    play_and_check(g);
    EXPECT_FALSE(fs::exists(g.game() / "debugout.log")) << "product mode";
}

} // namespace
} // namespace tovrel::test
