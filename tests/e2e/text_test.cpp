// Text drawn by the tovrel program in every effect kind, compared pixel for
// pixel with tests/e2e/golden/text_effects.png (regenerate as frame_test.cpp says).
#include "base/cp932.h"
#include "game_runner.h"
#include "rgb_png.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

// The height has to hold the whole list: the last line starts at y 130 and is 18 high, ending at
// 148 of 150. The golden picture has this size too, so a change here needs a new one.
constexpr const char* kEnv = "TITLEBAR text\nREG_GLOBAL E2E\nREG_LOCAL TEXT\n"
                             "CLIENT_WIDTH 240\nCLIENT_HEIGHT 150\n";

// One line per effect: none, shadow, outline, outline and shadow, soft shadow
// and outline, the player's style; a mincho line last.
std::string effects_script() {
    // Arguments are pushed last first, so the first parameter is on top at the call: $line takes
    // y, effect and text, and its callers push text, effect and y. The box fill likewise gets its
    // colour first and its page last; it covers all 240 x 150 pixels, giving shadows and outlines
    // a known background.
    std::string s = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $line@GLOBAL
    params y:int effect:int text:str
    load _effect
    push 0x00FFFFFF
    sys.void font_color 2
    load _y
    push 8
    sys get_frontbuffer 0
    sys.void fontout_locate 3
    load _text:str
    sys.void fontout 1
    ret
.function $main@GLOBAL
    push 0x806040
    push 150
    push 240
    push 0
    push 0
    sys get_frontbuffer 0
    sys.void grp_boxfill 6
    push 18
    spush "ＭＳ ゴシック"
    sys.void font_set 2
)";
    // The effect values follow the order listed above: -1 is none, and the top byte then counts
    // the kinds from 0 to 4. 0x010000FF is thus kind 1, the outline, with 0000FF in the bytes
    // below.
    const std::pair<const char*, const char*> lines[] = {
        {"-1", "影なし、ABC"},         {"0x00000000", "影つき、ABC"}, {"0x010000FF", "縁取り、ABC"},
        {"0x02FF0000", "縁と影、ABC"}, {"0x03202020", "柔らかい影"},  {"0x04000000", "設定どおり"},
    };
    // With 18-pixel glyphs a step of 21 leaves three rows between lines. The six lines start at 4,
    // 25, 46, 67, 88 and 109, and the mincho line written out below continues at 130.
    int y = 4;
    for (const auto& [effect, text] : lines) {
        s += std::string("    spush \"") + text + "\"\n    push " + effect + "\n    push " +
             std::to_string(y) + "\n    call $line@GLOBAL 3\n";
        y += 21;
    }
    // The colour call has one argument here, without an effect value. The closing wait of -1 keeps
    // the picture up, so it is --run-for that ends the program.
    s += R"(    push 18
    spush "ＭＳ 明朝"
    sys.void font_set 2
    push 0x0000FF
    sys.void font_color 1
    push 130
    push 8
    sys get_frontbuffer 0
    sys.void fontout_locate 3
    spush "明朝体の文字"
    sys.void fontout 1
    push -1
    sys.void time_wait 1
    ret
)";
    return s;
}

TEST(TextFrames, EveryEffectKindDrawsTheExpectedPicture) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", effects_script());
    g.pack("scenario");
    std::filesystem::path shots = g.log_path("shots");
    std::filesystem::create_directories(shots);
    // The screenshot at 100 ms falls inside the endless wait, after the drawing is done, and the
    // run ends 100 ms later.
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for", "200",
                         "--shot-at", "100", "--shot-dir", shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "");
    std::filesystem::path shot = shots / "shot-100.png";
    std::filesystem::path golden = std::filesystem::path(TOVREL_GOLDEN_DIR) / "text_effects.png";
    // Only the first character is looked at, and it must be 1. The copy comes before both pictures
    // are read, so an updating run compares the new golden picture with its own source and passes.
    if (const char* update = std::getenv("TOVREL_UPDATE_GOLDEN"); update && *update == '1') {
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    }
    Rgb actual, expected;
    ASSERT_TRUE(read_rgb_png(shot, actual)) << shot;
    ASSERT_TRUE(read_rgb_png(golden, expected)) << golden;
    // Both sizes must agree before the loop, which indexes the expected pixels by the length of
    // the actual ones.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    // The count is in colour bytes, three to a pixel, so one wrong pixel adds up to 3.
    size_t differing = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        differing += actual.pixels[i] != expected.pixels[i];
    }
    EXPECT_EQ(differing, 0u) << "the screenshot is " << shot;
}

// The env's startup font set is rendered into its cache file at start-up; the
// game's own drawing adds to the cache it opens, which is written at the end.
TEST(TextFrames, StartupGlyphCachesAreMadeAndGrowWithWhatIsDrawn) {
    // The second case turns loading and saving off, and then no cache file may appear in the save
    // folder.
    const std::pair<const char*, bool> kCases[] = {{"", true}, {"LOADSAVEDISABLE 1\n", false}};
    for (const auto& [extra, written] : kCases) {
        GameRunner g;
        // The font name is converted to CP932, while the lines around it are plain ASCII and the
        // same in both encodings. The bar in the name stands where the font name used by the
        // script and the file has a space.
        g.write("fastdata/tovrel.env", std::string(kEnv) + extra +
                                           to_cp932_or_raw("FC_NAME ＭＳ|ゴシック\n") +
                                           "FC_HEIGHT 20\nFC_WIDTH 10\n");
        g.pack("fastdata");
        // The cache opened has the height 20 and width 10 of the start-up set, so "Az" is added to
        // the same file that was filled ahead.
        g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 10
    push 20
    spush "ＭＳ ゴシック"
    sys.void fontcache_open 3
    push 20
    spush "ＭＳ ゴシック"
    sys.void font_set 2
    spush "Az"
    sys.void fontout 1
    sys.void system_end 0
    ret
)");
        g.pack("scenario");
        RunResult r = g.run({"--headless", g.game().string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // The sizes in the name are four times the font's: width 10 gives 040 and height 20 gives
        // 080.
        std::filesystem::path file = g.game() / "savedata" / "fc_ＭＳ ゴシック_040x080.fcd";
        ASSERT_EQ(std::filesystem::exists(file), written) << extra;
        if (!written) {
            continue;
        }
        std::string bytes = read_file(file);
        // The lookups below read a table of 65536 entries of four bytes from offset 65804, which
        // ends at 327948. A file above this size holds every entry a 16-bit key can reach.
        ASSERT_GT(bytes.size(), size_t(327960));
        // An entry counts as cached when one of its first three bytes is non-zero; the fourth is
        // left out of the test. For 'A', 65, the entry is at 65804 + 4 * 65 = 66064.
        auto cached = [&](uint16_t key) {
            size_t at = 65804 + 4 * size_t(key);
            return bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 0;
        };
        // The key has the CP932 lead byte in its low half: 0x82 0xA0 becomes 0xA082. The script
        // never draws this character, so it can only come from the start-up set.
        EXPECT_TRUE(cached(uint16_t(0x82 | 0xA0 << 8))) << "あ, rendered ahead";
        EXPECT_TRUE(cached('A')) << "drawn by the game";
        EXPECT_TRUE(cached('z'));
        // Neither drawn nor in the start-up set. This shows that the Latin letters were not
        // rendered ahead, so 'A' and 'z' did come from the drawing.
        EXPECT_FALSE(cached('B'));
    }
}

} // namespace
} // namespace tovrel::test
