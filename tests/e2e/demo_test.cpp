// The sample game as the build makes it (demo/), run headless: it must find and
// show its pictures, play its sounds and end by itself.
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
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--shot-at", "1500,2500",
                         "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    EXPECT_NE(log.find("debug sample game: title picture 800 600 \n"), std::string::npos) << log;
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
    EXPECT_GT(inside, 2000u) << "no text under the title";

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

// The loudest sample of the captured stereo WAV between two clock times (ms).
double peak(const std::string& wav, int32_t from_ms, int32_t to_ms) {
    const auto* data = reinterpret_cast<const uint8_t*>(wav.data()) + 44;
    size_t samples = (wav.size() - 44) / 2;
    size_t begin = std::min(samples, size_t(from_ms) * 441 / 10 * 2);
    size_t end = std::min(samples, size_t(to_ms) * 441 / 10 * 2);
    int32_t m = 0;
    for (size_t i = begin; i < end; ++i) {
        m = std::max(m, std::abs(int32_t(int16_t(data[2 * i] | (data[2 * i + 1] << 8)))));
    }
    return m / 32768.0;
}

TEST(SampleGame, PlaysItsThemeVoiceAndEffects) {
    GameRunner g;
    for (const char* arc : {"fastdata.arc", "data.arc", "scenario.arc"}) {
        fs::copy_file(fs::path(TOVREL_DEMO_DIR) / arc, g.game() / arc);
    }
    fs::path audio = g.log_path("demo.wav");
    RunResult r = g.run({"--headless", "--audio-out", audio.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string wav = read_file(audio);
    ASSERT_GT(wav.size(), 44u + 5 * 176400);
    // Silence until the streaming thread's first service, then the intro at
    // its amplitude (0.3) times the default music volume (650).
    EXPECT_EQ(peak(wav, 0, 70), 0.0);
    EXPECT_NEAR(peak(wav, 300, 900), 0.3 * 0.65, 0.01);
    // The voice and the chime join it once the title is shown.
    EXPECT_GT(peak(wav, 1200, 1500), 0.8);
    // The music has faded out and the sweep has ended when the game does.
    size_t end_ms = (wav.size() - 44) / 4 * 10 / 441;
    EXPECT_EQ(peak(wav, int32_t(end_ms) - 20, int32_t(end_ms)), 0.0);
}

} // namespace
} // namespace tovrel::test
