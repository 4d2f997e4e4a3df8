// The redraw lock seen from the window: while draw_lock is held nothing the
// player sees changes (sprite moves, glides, fades); after the last
// draw_unlock everything shows at once in the next frame.
#include "game_runner.h"
#include "rgb_png.h"

#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

constexpr const char* kEnv =
    "TITLEBAR lock\nREG_GLOBAL E2E\nREG_LOCAL LOCK\nCLIENT_WIDTH 200\nCLIENT_HEIGHT 150\n";

// A background with a red square, a white square and a green square on it,
// on a 2 x 2 grid of cells. At 100 the lock is taken; under it the red square
// jumps, the green one starts a 150 ms glide, the white one a 100 ms fade to
// nothing, and a yellow bar is painted on the background page. At 300 a
// second lock and one unlock; at 500 the last unlock, after which the script
// invalidates the background page (changes under the lock are not recorded).
constexpr const char* kScript = R"(.entry $main@GLOBAL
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
.function $square@GLOBAL
    params x:int y:int colour:int
    locals p:int s:int
    push 20
    push 20
    sys page_create 2
    set.pop _p
    load _colour
    push 20
    push 20
    push 0
    push 0
    load _p
    call $box@GLOBAL 6
    load _p
    sys sprite_create 1
    set.pop _s
    load _y
    load _x
    load _s
    sys.void sprite_move 3
    load _s
    ret
.function $main@GLOBAL
    push 150
    push 200
    sys page_create 2
    set.pop @bgpage
    push 0x603010
    push 150
    push 200
    push 0
    push 0
    load @bgpage
    call $box@GLOBAL 6
    load @bgpage
    sys sprite_create 1
    set.pop @bg
    push 0
    push 0
    load @bg
    sys.void sprite_move 3
    push 0x0000FF
    push 10
    push 10
    call $square@GLOBAL 3
    set.pop @red
    push 0xFFFFFF
    push 10
    push 150
    call $square@GLOBAL 3
    set.pop @white
    push 0x00FF00
    push 60
    push 100
    call $square@GLOBAL 3
    set.pop @green
    push 100
    sys.void time_wait 1
    sys.void draw_lock 0
    push 110
    push 160
    load @red
    sys.void sprite_move 3
    push 150
    push 110
    push 20
    load @green
    sys.void sprite_move 4
    push 100
    push 255
    load @white
    sys.void sprite_alfa_set 3
    push 0x00FFFF
    push 20
    push 80
    push 120
    push 0
    load @bgpage
    call $box@GLOBAL 6
    push 200
    sys.void time_wait 1
    sys.void draw_lock 0
    sys.void draw_unlock 0
    push 200
    sys.void time_wait 1
    sys.void draw_unlock 0
    load @bgpage
    sys.void invalidate_rect 1
    push -1
    sys.void time_wait 1
    ret
)";

struct Bgr {
    int b, g, r;
};

// A pixel of a screenshot (stored RGB) as blue, green, red.
Bgr at(const Rgb& shot, int x, int y) {
    const uint8_t* p = &shot.pixels[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
    return {p[2], p[1], p[0]};
}

bool operator==(const Bgr& a, const Bgr& b) {
    return a.b == b.b && a.g == b.g && a.r == b.r;
}

TEST(RedrawLock, TheWindowHoldsUnderTheLockAndChangesInOneFrameAfterTheLastUnlock) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", kScript);
    g.pack("scenario");
    std::filesystem::path dir = g.log_path("shots");
    std::filesystem::create_directories(dir);
    // Before the lock, under one lock, under two after one unlock, then every
    // 2 ms around the last unlock, and later.
    std::vector<int> times = {80, 250, 450};
    for (int t = 490; t <= 530; t += 2) {
        times.push_back(t);
    }
    times.push_back(700);
    std::string list;
    for (int t : times) {
        list += (list.empty() ? "" : ",") + std::to_string(t);
    }
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for", "800",
                         "--shot-at", list, "--shot-dir", dir.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Rgb> shots(times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        std::filesystem::path path = dir / ("shot-" + std::to_string(times[i]) + ".png");
        ASSERT_TRUE(read_rgb_png(path, shots[i])) << path;
        ASSERT_EQ(shots[i].width, 200);
        ASSERT_EQ(shots[i].height, 150);
    }
    const Bgr background{0x60, 0x30, 0x10}, red{0, 0, 255}, white{255, 255, 255}, green{0, 255, 0},
        yellow{0, 255, 255};
    const Rgb& before = shots[0];
    EXPECT_TRUE(at(before, 15, 15) == red);
    EXPECT_TRUE(at(before, 155, 15) == white);
    EXPECT_TRUE(at(before, 105, 65) == green);
    EXPECT_TRUE(at(before, 5, 125) == background);
    EXPECT_EQ(shots[1].pixels, before.pixels) << "the window changed under one lock";
    EXPECT_EQ(shots[2].pixels, before.pixels) << "the window changed after one of two unlocks";

    const Rgb& after = shots.back();
    EXPECT_TRUE(at(after, 15, 15) == background);
    EXPECT_TRUE(at(after, 165, 115) == red);
    EXPECT_TRUE(at(after, 155, 15) == background);
    EXPECT_TRUE(at(after, 105, 65) == background);
    EXPECT_TRUE(at(after, 25, 115) == green);
    EXPECT_TRUE(at(after, 5, 125) == yellow);
    // Around the last unlock every screenshot is the old picture or the new
    // one, and once new it stays: the change came in one frame.
    size_t first_new = 0;
    for (size_t i = 3; i + 1 < shots.size(); ++i) {
        if (shots[i].pixels == after.pixels) {
            first_new = first_new ? first_new : i;
        } else {
            EXPECT_EQ(first_new, 0u) << "the picture changed again at " << times[i];
            EXPECT_EQ(shots[i].pixels, before.pixels) << "a picture in between at " << times[i];
        }
    }
    EXPECT_GT(first_new, 3u) << "the new picture came before the last unlock";
}

} // namespace
} // namespace tovrel::test
