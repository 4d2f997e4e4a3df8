/*
 * Drives the sprite script functions and checks sprite state, list order, reports and composed
 * pixels. A test sets the clock with at_time, issues a command that starts at that moment, then
 * calls frame, which moves the clock and updates the scene. Timed changes take their values from
 * the clock at each frame, so the tests can jump straight to the middle or end of one. State 0
 * means idle, 1 the first pass and 2 a repeating one.
 */
#include "scene_fixture.h"

#include <string>

namespace tovrel::test {
namespace {

using Sprites = SceneTest;

TEST_F(Sprites, OneArgumentShowsTheWholePageOffScreen) {
    int32_t p = page(30, 20);
    int32_t s = call("sprite_create", {p});
    ASSERT_EQ(call("is_sprite_exist", {s}), 1);
    EXPECT_EQ(sprite(s).width, 30);
    EXPECT_EQ(sprite(s).height, 20);
    // A new sprite waits far outside the page until it is moved. With no target argument it
    // belongs to the front page.
    EXPECT_EQ(sprite(s).x, 100000);
    EXPECT_EQ(sprite(s).target, front);
    EXPECT_EQ(call("ps_sprite_get_page", {s}), p);
    // A page handle is not accepted as a sprite handle.
    EXPECT_EQ(call("is_sprite_exist", {p}), 0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Sprites, CreationRefusalsAndSizeClamp) {
    int32_t p = page(30, 20);
    // A width of 0 is reported, but the sprite is still made, with the width raised to 1.
    int32_t s = call("sprite_create", {p, 0, 0, 0, 5});
    ASSERT_NE(s, 0);
    EXPECT_EQ(sprite(s).width, 1);
    EXPECT_EQ(call("sprite_create", {12345}), 0);
    EXPECT_EQ(call("sprite_create", {p, 0, 0, 5, 5, 777}), 0);
    // Three arguments are refused, because only 1, 5 or 6 are allowed.
    call("sprite_create", {p, 1, 2});
    call("sprite_move", {999, 1, 1});
    call("sprite_push", {999});
    call("ps_sprite_get_page", {999});
    EXPECT_EQ(
        reports,
        (std::vector<std::string>{
            "sprite_create : 大きさが０以下のスプライトは作成できません",
            "sprite_create : ページが存在しません", "sprite_create : 転送先ページが存在しません",
            "sprite_create : "
            "パラメータは１個か５個か６個(_no, _x, _y, _xl, _y, "
            "_topage)のどれかにして下さい",
            "sprite_move : スプライトが存在しません", "sprite_push: スプライトが存在しません",
            "ps_sprite_get_page: スプライトが存在しません"}));
}

TEST_F(Sprites, AnimationLoopsOrStopsOnItsFinalFrame) {
    int32_t p = page(30, 10);
    int32_t loop = call("sprite_create", {p, 0, 0, 10, 10});
    int32_t stop = call("sprite_create", {p, 0, 0, 10, 10});
    at_time(1000);
    call("sprite_animate_define", {loop, 0, 100, 1, 100});
    // Arguments after the handle are pairs of frame number and duration. A last frame without a
    // duration ends the animation there, while complete pairs repeat.
    call("sprite_animate_define", {stop, 0, 100, 1, 100, 2});
    struct Step {
        int32_t t, loop_x, loop_state, stop_x, stop_state;
    };
    // Frame n starts at n * 10 in the source. At 1200 both 100 ms steps are over: the loop is back
    // at 0 in state 2, and the other rests on frame 2 at x = 20 in state 0.
    for (Step st : {Step{1000, 0, 1, 0, 1}, Step{1100, 10, 1, 10, 1}, Step{1200, 0, 2, 20, 0},
                    Step{1300, 10, 2, 20, 0}}) {
        frame(st.t);
        EXPECT_EQ(sprite(loop).source_x, st.loop_x) << st.t;
        EXPECT_EQ(sprite(loop).animation.state, st.loop_state) << st.t;
        EXPECT_EQ(sprite(stop).source_x, st.stop_x) << st.t;
        EXPECT_EQ(sprite(stop).animation.state, st.stop_state) << st.t;
    }
}

TEST_F(Sprites, SixtyThreePairsFitAndSixtyFourAreRefused) {
    int32_t s = call("sprite_create", {page(10, 10)});
    auto pairs = [&](int n) {
        std::vector<Arg> args{s};
        for (int i = 0; i < n; ++i) {
            args.emplace_back(int32_t(0));
            args.emplace_back(int32_t(10));
        }
        return args;
    };
    call("sprite_animate_define", pairs(63));
    EXPECT_EQ(sprite(s).animation.state, 1);
    EXPECT_EQ(sprite(s).animation.count, 63);
    EXPECT_TRUE(reports.empty());
    call("sprite_animate_define", {s});
    call("sprite_animate_define", pairs(64));
    EXPECT_EQ(sprite(s).animation.state, 0);
    // The synchronised form reports under the name of the plain one, so the same message is
    // expected twice.
    call("sprite_animate_define_sync", pairs(64));
    EXPECT_EQ(reports,
              (std::vector<std::string>(2, "sprite_animate_define : アニメデータが多すぎです！")));
}

TEST_F(Sprites, ALaggingFrameCatchesUpSeveralSteps) {
    int32_t s = call("sprite_create", {page(100, 10), 0, 0, 10, 10});
    at_time(0);
    call("sprite_animate_define", {s, 0, 100, 1, 100, 2, 100, 3, 100, 4, 100});
    frame(0);
    frame(350);
    EXPECT_EQ(sprite(s).animation.index, 3);
    EXPECT_EQ(sprite(s).source_x, 30);
    // Three steps of 100 ms fit into 350. The new step starts at 300, not at the frame's own time,
    // so the 50 ms left over count towards the next step and a late frame causes no drift.
    EXPECT_EQ(sprite(s).animation.step_start, 300);
}

TEST_F(Sprites, FadeInterpolatesInIntegers) {
    int32_t s = call("sprite_create", {page(10, 10)});
    call("sprite_alfa_set", {s, 255});
    EXPECT_EQ(sprite(s).transparency, 255);
    at_time(2000);
    call("sprite_alfa_set", {s, 0, 1000});
    frame(2000);
    frame(2500);
    // Half way from 255 to 0 is 127.5, cut to 127. The order of the arithmetic matters: truncating
    // the change of -127.5 first and then adding it to 255 would give 128.
    EXPECT_EQ(sprite(s).transparency, 127);
    EXPECT_EQ(sprite(s).fade.state, 1);
    frame(3000);
    EXPECT_EQ(sprite(s).transparency, 0);
    EXPECT_EQ(sprite(s).fade.state, 0);
}

TEST_F(Sprites, SynchronisedCyclesStartOnAMultipleOfTheirLength) {
    int32_t s = call("sprite_create", {page(30, 10), 0, 0, 10, 10});
    at_time(1250);
    call("sprite_animate_define_sync", {s, 0, 100, 1, 100});
    // The cycle lasts 200 ms, so the start falls back from 1250 to 1200, a multiple of 200.
    // Sprites with equal cycles thus stay in step whenever they were defined.
    EXPECT_EQ(sprite(s).animation.step_start, 1200);
    frame(1250);
    EXPECT_EQ(sprite(s).source_x, 0);
    frame(1300);
    EXPECT_EQ(sprite(s).source_x, 10);
    call("sprite_alfa_define_sync", {s, 100, 300, 0, 300});
    // This cycle lasts 600 ms and the clock is at 1300, so the start is again 1200, twice 600.
    EXPECT_EQ(sprite(s).fade.step_start, 1200);
}

TEST_F(Sprites, TlSetEndsAnActiveFadeOnly) {
    int32_t s = call("sprite_create", {page(10, 10)});
    call("sprite_tl_set", {s, 40});
    frame(10);
    // With no fade running the call changes nothing, so the sprite stays opaque.
    EXPECT_EQ(sprite(s).transparency, 0);
    at_time(20);
    call("sprite_alfa_set", {s, 200, 1000});
    frame(20);
    frame(520);
    // The fade is half way, at 100, when this call replaces its value with 40 and ends it.
    call("sprite_tl_set", {s, 40});
    frame(530);
    EXPECT_EQ(sprite(s).transparency, 40);
    EXPECT_EQ(sprite(s).fade.state, 0);
}

TEST_F(Sprites, TimedRotationStopsAndEndlessRotationGoesOn) {
    int32_t timed = call("sprite_create_rotate", {page(10, 10)});
    int32_t endless = call("sprite_create_rotate", {page(10, 10)});
    at_time(0);
    call("sprite_rotate", {timed, 90.0, 1000});
    call("sprite_rotate", {endless, 90.0, 1000, 1});
    frame(500);
    EXPECT_FLOAT_EQ(sprite(timed).angle, 45.0f);
    frame(2000);
    // The timed rotation holds its final angle although the frame comes 1000 ms late. The endless
    // one goes on by 90 degrees per 1000 ms, reaches 180 and moves to state 2.
    EXPECT_FLOAT_EQ(sprite(timed).angle, 90.0f);
    EXPECT_EQ(sprite(timed).rotation_state, 0);
    EXPECT_FLOAT_EQ(sprite(endless).angle, 180.0f);
    EXPECT_EQ(sprite(endless).rotation_state, 2);
    call("sprite_rotate", {timed, 30.0});
    EXPECT_FLOAT_EQ(sprite(timed).angle, 30.0f);
    // An angle set without a duration applies at once, and the zero stamp shows that the buffer no
    // longer counts as current.
    EXPECT_EQ(sprite(timed).buffer_stamp, 0);
}

TEST_F(Sprites, ExtremeMovesScalesAndAnglesStayInRange) {
    int32_t s = call("sprite_create", {page(10, 10)});
    int32_t r = call("sprite_create_rotate", {page(10, 10)});
    at_time(0);
    call("sprite_move", {s, INT32_MIN, INT32_MAX, 1000});
    call("sprite_move", {r, 300, 200});
    call("sprite_xmodify_set", {r, 1e30});
    call("sprite_rotate", {r, 1e30, 7, 1});
    frame(500);
    // The distance from 100000 to INT32_MIN is -2147583648, which does not fit in 32 bits, so the
    // interpolation needs 64. Half of it gives x = -1073691824.
    EXPECT_EQ(sprite(s).x, static_cast<int32_t>(100000 + (int64_t{INT32_MIN} - 100000) / 2));
    frame(1000);
    EXPECT_EQ(sprite(s).x, INT32_MIN);
    EXPECT_EQ(sprite(s).y, INT32_MAX);
    EXPECT_EQ(call("sprite_get_pos_y", {s}), INT32_MAX);
    // Even at a scale of 1e30 the buffer is no wider than the 640 pixels of the front page.
    EXPECT_LE(sprite(r).buffer_width, 640);
    // A negative duration acts like none: the sprite is at its goal by the next frame.
    call("sprite_move", {s, 0, 0, -5});
    frame(1001);
    EXPECT_EQ(sprite(s).x, 0);
}

TEST_F(Sprites, TooLongFadeAndScaleTablesAreRefused) {
    int32_t s = call("sprite_create", {page(10, 10)});
    std::vector<Arg> fade{s};
    for (int i = 0; i < 31; ++i) {
        fade.emplace_back(int32_t(i));
        fade.emplace_back(int32_t(10));
    }
    call("sprite_alfa_define", fade);
    // 31 pairs are the most that fit; the 32nd makes the whole call fail.
    EXPECT_EQ(sprite(s).fade.count, 31);
    fade.emplace_back(int32_t(0));
    fade.emplace_back(int32_t(10));
    call("sprite_alfa_define", fade);
    EXPECT_EQ(reports, std::vector<std::string>{"sprite_alfa_define : 透明度データが多すぎです！"});
}

TEST_F(Sprites, PriorityLowBelowTheWholeGroupOfTheBase) {
    int32_t p = page(10, 10);
    int32_t base = call("sprite_create", {p});
    int32_t a = call("sprite_create", {p});
    int32_t b = call("sprite_create", {p});
    int32_t s = call("sprite_create", {p});
    // New sprites go on top, so the list starts as s, b, a, base. Placing a below base puts it
    // into base's group, and b joins the same group through a.
    call("sprite_priority_low_single", {a, base});
    call("sprite_priority_low_single", {b, a});
    EXPECT_EQ(order(), (std::vector<int32_t>{s, base, a, b}));
    EXPECT_EQ(sprite(b).group, base);
    // The sprite goes below the last member of the group, under b, and not directly under base.
    call("sprite_priority_low", {s, base});
    EXPECT_EQ(order(), (std::vector<int32_t>{base, a, b, s}));
    // Although b is named, s goes above base, the top of b's group, so a group is never split.
    call("sprite_priority_high", {s, b});
    EXPECT_EQ(order(), (std::vector<int32_t>{s, base, a, b}));
    // Without a second sprite the call moves s to the very bottom of the list.
    call("sprite_priority_low", {s});
    EXPECT_EQ(order().back(), s);
    call("sprite_priority_high", {s, 5});
    EXPECT_EQ(reports, std::vector<std::string>{
                           "sprite_priority_high : 第２パラメータのスプライトが存在しません"});
}

TEST_F(Sprites, PushAndPopInvalidateOnceWhenShownAgain) {
    int32_t s = call("sprite_create", {page(10, 10)});
    call("sprite_move", {s, 5, 5});
    frame(10);
    // Changes from the creation and the move are dropped here, so only those from push and pop are
    // counted.
    invalidated.clear();
    call("sprite_push", {s});
    // No argument means all sprites. The hide count goes 1, 2, 1, and the sprite stays hidden
    // until the last pop brings it to 0.
    call("sprite_push", {});
    call("sprite_pop", {s});
    EXPECT_TRUE(invalidated.empty());
    call("sprite_pop", {});
    EXPECT_EQ(sprite(s).hide_count, 0);
    size_t direct = 0;
    for (const Invalidation& i : invalidated) {
        // Only entries that name the sprite's source page are counted, since the hook also records
        // other pages.
        direct += i.page == sprite(s).source;
    }
    EXPECT_EQ(direct, 1u);
    // A pop too many leaves the count at 0; below that, a later push would not hide the sprite.
    call("sprite_pop", {});
    EXPECT_EQ(sprite(s).hide_count, 0);
}

TEST_F(Sprites, ReleaseKeepsPersistentSpritesAndFreesOwnGrids) {
    int32_t p = page(10, 10);
    int32_t keep = call("sprite_create", {p});
    make_scene_persistent(g);
    int32_t other = page(50, 50);
    int32_t gone = call("sprite_create", {p, 0, 0, 10, 10, other});
    ASSERT_NE(find_grid(g, other), nullptr);
    // Releasing a persistent sprite has no effect. The other sprite goes at once, but the grid of
    // its target page is dropped only at the next frame.
    call("sprite_release", {keep});
    call("sprite_release", {gone});
    EXPECT_EQ(call("is_sprite_exist", {keep}), 1);
    EXPECT_EQ(call("is_sprite_exist", {gone}), 0);
    frame(5);
    EXPECT_EQ(find_grid(g, other), nullptr);
    graphics_reset(g);
    EXPECT_EQ(call("is_sprite_exist", {keep}), 1);
    EXPECT_EQ(sprite(keep).x, 100000);
}

TEST_F(Sprites, MoveInterpolatesAndReportsPositions) {
    int32_t s = call("sprite_create", {page(10, 10)});
    // A sprite still waiting off screen reports position 0 and not its stored 100000.
    EXPECT_EQ(call("sprite_get_pos_x", {s}), 0);
    call("sprite_move", {s, 10, 20});
    EXPECT_EQ(call("sprite_get_pos_x", {s}), 10);
    frame(100);
    at_time(100);
    call("sprite_move", {s, 110, 20, 1000});
    EXPECT_EQ(call("is_sprite_move", {s}), 1);
    frame(350);
    // A quarter of the time has passed: 10 + 100 * 250 / 1000 = 35.
    EXPECT_EQ(sprite(s).x, 35);
    EXPECT_EQ(call("sprite_get_pos_x", {s}), 35);
    frame(1100);
    EXPECT_EQ(sprite(s).x, 110);
    EXPECT_EQ(call("is_sprite_move", {s}), 0);
}

TEST_F(Sprites, ComposedFrontShowsSpritesBottomToTop) {
    int32_t red = filled_page(640, 480, {0, 0, 255});
    int32_t blue = filled_page(20, 20, {255, 0, 0});
    int32_t bg = call("sprite_create", {red});
    int32_t fg = call("sprite_create", {blue});
    call("sprite_move", {bg, 0, 0});
    call("sprite_move", {fg, 95, 95});
    frame(20);
    EXPECT_EQ(pixel(front, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(front, 100, 100), (std::vector<int>{255, 0, 0}));
    // The blue sprite covers 95 to 114, so 115 is the first pixel outside it.
    EXPECT_EQ(pixel(front, 115, 115), (std::vector<int>{0, 0, 255}));
    call("sprite_alfa_set", {fg, 128});
    frame(30);
    // The value is transparency, so 128 leaves 127 of the blue 255 over a background without blue.
    // At 255 the sprite vanishes.
    EXPECT_EQ(pixel(front, 100, 100)[0], 127);
    call("sprite_alfa_set", {fg, 255});
    frame(40);
    EXPECT_EQ(pixel(front, 100, 100), (std::vector<int>{0, 0, 255}));
}

TEST_F(Sprites, RotatedSpriteRendersItsBufferAroundItsCentre) {
    int32_t blue = call("page_create_withalfa", {20, 10});
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            set_pixel(blue, x, y, {255, 0, 0});
        }
    }
    call("sprite_create", {filled_page(640, 480, {0, 0, 0})});
    // The background was created last, so it is the top of the list here.
    call("sprite_move", {g.scene.top->handle, 0, 0});
    int32_t s = call("sprite_create_rotate", {blue});
    call("sprite_move", {s, 300, 200});
    call("sprite_rotate", {s, 90.0});
    frame(50);
    ASSERT_NE(sprite(s).buffer, 0);
    // A rotating sprite is placed by its centre: the buffer of 100 pixels starts at 300 - 50 =
    // 250.
    EXPECT_EQ(sprite(s).buffer_x, 250);
    EXPECT_EQ(sprite(s).buffer_width, 100);
    // After the quarter turn the 20 x 10 picture is 10 wide and 20 high. A point 8 below or above
    // the centre is therefore blue, while one 8 to the right is background.
    EXPECT_EQ(pixel(front, 300, 208), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(front, 308, 200), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(front, 300, 192), (std::vector<int>{255, 0, 0}));
}

// Each wait holds the thread while its state is 1 and lets it go once a frame
// update has moved the state on.
TEST_F(Sprites, WaitsHoldTheThreadDuringTheFirstCycle) {
    struct Case {
        const char* wait;
        // The first entry is the function that starts the change; the others are its arguments
        // after the sprite handle.
        std::vector<Arg> start;
        // Milliseconds from the start to the end of the first pass, for instance 100 + 100 for the
        // two animation steps.
        int32_t done_at;
    };
    int32_t p = page(30, 10);
    const Case cases[] = {
        {"sprite_animate_wait", {"sprite_animate_define", 0, 100, 1, 100}, 200},
        {"sprite_alfa_wait", {"sprite_alfa_set", 100, 300}, 300},
        {"sprite_move_wait", {"sprite_move", 50, 50, 150}, 150},
    };
    for (const Case& c : cases) {
        int32_t s = call("sprite_create", {p, 0, 0, 10, 10});
        at_time(1000);
        frame(1000);
        std::vector<Arg> args{s};
        args.insert(args.end(), c.start.begin() + 1, c.start.end());
        call(c.start[0].text, args);
        // The small script pushes the sprite handle and calls the wait function with that one
        // argument.
        load("w",
             ".function $w@GLOBAL\npush " + std::to_string(s) + "\nsys " + c.wait + " 1\nret\n");
        run("$w@GLOBAL");
        EXPECT_EQ(last_yield, Yield::Waiting) << c.wait;
        // Ten ms before the end the thread must still be held. Once the frame at done_at has
        // updated the state, running the thread again lets it finish with 0 on the stack.
        frame(1000 + c.done_at - 10);
        EXPECT_EQ(run_thread(vm, thread0()), Yield::Waiting) << c.wait;
        frame(1000 + c.done_at);
        EXPECT_EQ(run_thread(vm, thread0()), Yield::Yielded) << c.wait;
        EXPECT_EQ(top_of(thread0()).i, 0);
    }
}

} // namespace
} // namespace tovrel::test
