// Golden frames: small scenes run by the tovrel program headless, their
// screenshots compared pixel for pixel with the PNGs in tests/e2e/golden.
// After an intended change, regenerate them with
//   TOVREL_UPDATE_GOLDEN=1 ctest --test-dir build -R e2e_tests
// and look at the new pictures before committing them.
#include "game_runner.h"
#include "rgb_png.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tovrel::test {
namespace {

// The window size here is also the screenshot's size; the test checks it and counts on the width
// of 80 when it names a differing pixel.
constexpr const char* kEnv =
    "TITLEBAR frames\nREG_GLOBAL E2E\nREG_LOCAL FRAMES\nCLIENT_WIDTH 80\nCLIENT_HEIGHT 60\n";

// A scene script: $scene@GLOBAL builds it, then the thread waits for ever.
// $box@GLOBAL (page, x, y, w, h, colour) fills a box; $page@GLOBAL (w, h,
// colour) gives a filled page; $show@GLOBAL (page, x, y) gives its sprite
// moved there.
std::string scene_script(const std::string& scene) {
    // Arguments are pushed last to first, so the one on top of the stack becomes the first
    // parameter: $box@GLOBAL loads its colour first and its page last. The scene's text becomes
    // the body of $scene@GLOBAL, so it brings neither a header nor a ret, but must end with a line
    // break. Since $main@GLOBAL never returns from its wait, the run has to be ended from outside.
    return R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $box@GLOBAL
    params page:int x:int y:int w:int h:int colour:int
    load _colour
    load _h
    load _w
    load _y
    load _x
    load _page
    sys.void grp_boxfill 6
    ret
.function $page@GLOBAL
    params w:int h:int colour:int
    locals p:int
    load _h
    load _w
    sys page_create 2
    set.pop _p
    load _colour
    load _h
    load _w
    push 0
    push 0
    load _p
    call $box@GLOBAL 6
    load _p
    ret
.function $show@GLOBAL
    params page:int x:int y:int
    locals s:int
    load _page
    sys sprite_create 1
    set.pop _s
    load _y
    load _x
    load _s
    sys.void sprite_move 3
    load _s
    ret
.function $main@GLOBAL
    call $scene@GLOBAL 0
    push -1
    sys.void time_wait 1
    ret
.function $scene@GLOBAL
)" + scene +
           "    ret\n";
}

// Background of two colours and a frame strip for the scenes.
constexpr const char* kBackground = R"(    push 0x603010
    push 60
    push 80
    call $page@GLOBAL 3
    set.pop @bgpage
    push 0x20A040
    push 20
    push 80
    push 40
    push 0
    load @bgpage
    call $box@GLOBAL 6
    push 0
    push 0
    load @bgpage
    call $show@GLOBAL 3
    set.pop @bg
)";

// The name also serves as golden file name and test name, so it must be unique and made of
// letters, digits and underscores.
struct Scene {
    const char* name;
    std::string body;
    // The clock time of the screenshot, late enough for the scene to be built.
    uint64_t shot_at;
};

// Each body starts with kBackground, which sets the @bg that the fade then changes. The fade and
// the animation are shot at 500 and 450, before the 1000 given to their last call is over, so the
// picture catches them on the way.
const Scene kScenes[] = {
    {"sprites", std::string(kBackground) + R"(    push 0x0000FF
    push 20
    push 30
    call $page@GLOBAL 3
    set.pop @red
    push 10
    push 10
    load @red
    call $show@GLOBAL 3
    pop
    push 20
    push 30
    load @red
    call $show@GLOBAL 3
    set.pop @half
    push 128
    load @half
    sys.void sprite_alfa_set 2
)",
     200},
    {"fade", std::string(kBackground) + R"(    push 60
    push 80
    sys page_create 2
    sys sprite_create 1
    set.pop @black
    push 0
    push 0
    load @black
    sys.void sprite_move 3
    load @black
    sys.void sprite_priority_low 1
    push 255
    load @bg
    sys.void sprite_alfa_set 2
    push 1000
    push 0
    load @bg
    sys.void sprite_alfa_set 3
)",
     500},
    {"animation", std::string(kBackground) + R"(    push 0xFFFFFF
    push 10
    push 30
    call $page@GLOBAL 3
    set.pop @strip
    push 0x0000FF
    push 10
    push 10
    push 0
    push 10
    load @strip
    call $box@GLOBAL 6
    push 10
    push 10
    push 0
    push 0
    load @strip
    sys sprite_create 5
    set.pop @walker
    push 30
    push 5
    load @walker
    sys.void sprite_move 3
    push 100
    push 1
    push 100
    push 0
    load @walker
    sys.void sprite_animate_define 5
    push 1000
    push 30
    push 65
    load @walker
    sys.void sprite_move 4
)",
     450},
    {"zoom_offset", std::string(kBackground) + R"(    push 0x00FFFF
    push 10
    push 10
    call $page@GLOBAL 3
    set.pop @yellow
    push 25
    push 35
    load @yellow
    call $show@GLOBAL 3
    pop
    fpush 1.5
    sys.void screen_set_zoom 1
    push 6
    push -8
    sys.void screen_set_offset 2
)",
     200},
};

// Test listings and failures name the scene, not the record's bytes.
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

// The fixture keeps nothing: each scene gets a GameRunner, and so folders, of its own.
class GoldenFrames : public ::testing::TestWithParam<Scene> {};

TEST_P(GoldenFrames, TheScreenshotIsTheExpectedPicture) {
    const Scene& scene = GetParam();
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", scene_script(scene.body));
    // Both folders must be filled before they are packed, since packing removes them; with no
    // loose group left the game runs in product mode.
    g.pack("scenario");
    std::filesystem::path shots = g.log_path("shots");
    std::filesystem::create_directories(shots);
    std::string at = std::to_string(scene.shot_at);
    // The run outlasts the shot by 100: a scene shot at 450 ends at 550 and leaves shot-450.png.
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for",
                         std::to_string(scene.shot_at + 100), "--shot-at", at, "--shot-dir",
                         shots.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::filesystem::path shot = shots / ("shot-" + at + ".png");
    Rgb actual;
    ASSERT_TRUE(read_rgb_png(shot, actual)) << shot;
    EXPECT_EQ(actual.width, 80);
    EXPECT_EQ(actual.height, 60);
    std::filesystem::path golden =
        std::filesystem::path(TOVREL_GOLDEN_DIR) / (std::string(scene.name) + ".png");
    // Only a value starting with 1 counts. The copy comes before the golden file is read, so a new
    // scene gets its first picture here and the comparison below then holds by itself.
    if (const char* update = std::getenv("TOVREL_UPDATE_GOLDEN"); update && *update == '1') {
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    }
    Rgb expected;
    ASSERT_TRUE(read_rgb_png(golden, expected)) << golden << " (see the top of this file)";
    // These stop the test when sizes differ, because the loop uses one index for both pixel
    // arrays.
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    // Starting at the size lets the first difference found replace it through min.
    size_t differing = 0, first = actual.pixels.size();
    // Steps over colour components, three to a pixel, so one pixel can count up to three times.
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        if (actual.pixels[i] != expected.pixels[i]) {
            ++differing;
            first = std::min(first, i);
        }
    }
    // Turns the component index back into a position: 9675 / 3 is pixel 3225, which is column 25
    // of row 40 at 80 pixels a row.
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 3 % 80 << ", " << first / 3 / 80
                             << "; the screenshot is " << shot;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenFrames, ::testing::ValuesIn(kScenes),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace tovrel::test
