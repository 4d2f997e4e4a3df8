// The sample game as the build makes it (demo/), run headless: it must find and
// show its pictures, play its sounds and end by itself.
#include "game_runner.h"
#include "rgb_png.h"

#include <algorithm>
#include <array>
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
    fs::create_directories(g.game() / "movie");
    fs::copy_file(fs::path(TOVREL_DEMO_DIR) / "movie" / "opening.avi",
                  g.game() / "movie" / "opening.avi");
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    // The clicks of `make run`: the movie skipped, the title menu's start
    // button, the story clicked through.
    fs::path input = fs::path(TOVREL_DEMO_SOURCE) / "run-input.txt";
    RunResult r =
        g.run({"--headless", "--log", g.log_path().string(), "--input", input.string(), "--shot-at",
               "1500,2500,13500", "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    EXPECT_NE(log.find("debug sample game: opening done \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: title picture 800 600 \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: title menu 1 \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: walk done \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: story done \n"), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: ending at "), std::string::npos) << log;
    EXPECT_NE(log.find("debug sample game: saved 野原　散歩のあと \n"
                       "debug sample game: loaded at the save point \n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("sample game: started"), log.rfind("sample game: started"))
        << "the load resumed the game instead of starting it over";
    EXPECT_TRUE(fs::exists(g.game() / "savedata" / "tovrel_0001.sav"));
    EXPECT_TRUE(fs::exists(g.game() / "savedata" / "tovrel_quick0.sav"));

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

    // The save screen: slot 1's thumbnail of the field (160 x 120 at 320, 210),
    // mostly sky blue at its top, on black.
    Rgb saved;
    ASSERT_TRUE(read_rgb_png(shots / "shot-13500.png", saved));
    auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* p = &saved.pixels[(size_t(y) * size_t(saved.width) + size_t(x)) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    std::array<int, 3> sky = pixel(330, 250);
    EXPECT_GT(sky[2], sky[0]) << "blue over red in the thumbnail's sky";
    EXPECT_EQ(pixel(300, 250), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(490, 250), (std::array<int, 3>{0, 0, 0}));
}

// With the clicks and wheel turns of `make run`: the story is clicked through,
// the backlog shows the first page, and leaving it shows the second page as
// it was.
TEST(SampleGame, TellsItsStoryWithClicksAndABacklog) {
    GameRunner g;
    for (const char* arc : {"fastdata.arc", "data.arc", "scenario.arc"}) {
        fs::copy_file(fs::path(TOVREL_DEMO_DIR) / arc, g.game() / arc);
    }
    fs::path shots = g.log_path("shots");
    fs::create_directories(shots);
    fs::path input = fs::path(TOVREL_DEMO_SOURCE) / "run-input.txt";
    RunResult r =
        g.run({"--headless", "--input", input.string(), "--log", g.log_path().string(), "--shot-at",
               "9000,10000,10800", "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    size_t backlog = log.find("debug sample game: backlog page \n");
    ASSERT_NE(backlog, std::string::npos) << log;
    EXPECT_LT(backlog, log.find("debug sample game: story page 2 \n")) << log;
    EXPECT_NE(log.find("debug sample game: story done \n"), std::string::npos) << log;
    Rgb page2, in_backlog, back;
    ASSERT_TRUE(read_rgb_png(shots / "shot-9000.png", page2));
    ASSERT_TRUE(read_rgb_png(shots / "shot-10000.png", in_backlog));
    ASSERT_TRUE(read_rgb_png(shots / "shot-10800.png", back));
    EXPECT_NE(page2.pixels, in_backlog.pixels);
    EXPECT_EQ(page2.pixels, back.pixels);
}

// Without a click the opening movie plays to its end (1.2 s) before the title.
TEST(SampleGame, TheOpeningMoviePlaysToItsEndWithoutAClick) {
    GameRunner g;
    for (const char* arc : {"fastdata.arc", "data.arc", "scenario.arc"}) {
        fs::copy_file(fs::path(TOVREL_DEMO_DIR) / arc, g.game() / arc);
    }
    fs::create_directories(g.game() / "movie");
    fs::copy_file(fs::path(TOVREL_DEMO_DIR) / "movie" / "opening.avi",
                  g.game() / "movie" / "opening.avi");
    RunResult r = g.run(
        {"--headless", "--log", g.log_path().string(), "--run-for", "1100", g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    EXPECT_EQ(log.find("opening done"), std::string::npos) << log;
    r = g.run({"--headless", "--log", g.log_path("second.log").string(), "--run-for", "1400",
               g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(g.log_path("second.log")).find("opening done"), std::string::npos);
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
