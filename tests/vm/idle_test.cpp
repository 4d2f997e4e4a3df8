// Passes in which every thread waits block until something can change: the
// earliest deadline, the next frame that would show something, an event.
#include "scheduler_fixture.h"
#include "vm/script_clock.h"

namespace tovrel::test {
namespace {

class IdleTest : public SchedulerTest {
  protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        vm.sched.settings.max_fps = 80; // a frame every 12 ms
    }
    // The scheduler's idle hooks as the shell fills them, over the virtual
    // clock: a pass that handled an event sleeps 1 ms.
    void block_when_idle() {
        vm.sched.hooks.frame_still = [this](Vm&) { return still; };
        vm.sched.hooks.wait_idle = [this](Vm&, uint32_t ms) {
            blocks.push_back(ms);
            platform.wait_for_event(event_handled ? 1 : ms);
            event_handled = false;
        };
    }
    // Starts $main of the script with a frame just drawn and passes until
    // @t<suffix> is set; the frames counted by then.
    uint32_t run_wait(const std::string& suffix) {
        vm.sched.frame_counter = 0;
        vm.sched.last_frame_real = real_tick(vm);
        start(".function $main@GLOBAL\nsys time_get 0\nset.pop @start" + suffix +
              "\npush 400\nsys.void time_wait 1\nsys time_get 0\nset.pop @t" + suffix +
              "\npush 1\nsys.void time_wait 1\npush -1\nsys.void time_wait 1\nret\n");
        for (int i = 0; i < 10'000 && global("@t" + suffix) == INT_MIN; ++i) {
            pass();
        }
        return vm.sched.frame_counter;
    }

    bool still = true;
    bool event_handled = false;
    std::vector<uint32_t> blocks;
};

TEST_F(IdleTest, AWaitEndsAtItsDeadlineAndTheFramesCountAsIfPassesRanEachMillisecond) {
    uint32_t polled_frames = run_wait("_polled");
    int polled_pumps = pumps;
    pumps = 0;
    block_when_idle();
    uint32_t blocked_frames = run_wait("_blocked");
    EXPECT_EQ(global("@t_polled") - global("@start_polled"), 400);
    EXPECT_EQ(global("@t_blocked") - global("@start_blocked"), 400);
    EXPECT_EQ(polled_frames, 33u);
    EXPECT_EQ(blocked_frames, polled_frames) << "the frames that fell due count as drawn";
    EXPECT_LT(pumps * 50, polled_pumps) << "a few passes instead of one a millisecond";
    EXPECT_EQ(blocks, std::vector<uint32_t>{400});
}

TEST_F(IdleTest, TheBlockEndsAtTheEarliestOfDeadlineFrameAndScaledClock) {
    struct Case {
        const char* label;
        const char* speed; // the script clock's factor
        bool still;
        const char* other; // what a second thread waits for
        uint32_t block;
    };
    const Case cases[] = {
        // The second pass blocks, 1 ms after the first set the wait of 400.
        {"a still picture", "1.0", true, "sys.void input_wait 0\n", 399},
        {"a picture that moves: the next frame", "1.0", false, "sys.void input_wait 0\n", 11},
        {"a clock twice as fast", "2.0", true, "sys.void input_wait 0\n", 199},
        {"a nearer deadline of another thread", "1.0", true, "push 30\nsys.void time_wait 1\n", 30},
        {"a thread that waits until it ends", "1.0", true, "push -1\nsys.void time_wait 1\n", 399},
        {"a wait other than time or input", "1.0", true, "sys.void frame_wait 0\n", 0},
    };
    block_when_idle();
    for (const Case& c : cases) {
        blocks.clear();
        still = c.still;
        vm.sched.last_frame_real = real_tick(vm);
        start(std::string(".function $main@GLOBAL\nfpush ") + c.speed +
              "\nsys.void time_set_speed 1\n" + push_fn("$other@GLOBAL") +
              "\nsys.void thread_create 1\npush 400\nsys.void time_wait 1\n"
              "push -1\nsys.void time_wait 1\nret\n.function $other@GLOBAL\n" +
              c.other + "push -1\nsys.void time_wait 1\nret\n");
        passes(3);
        if (c.block == 0) {
            EXPECT_TRUE(blocks.empty()) << c.label;
        } else {
            ASSERT_FALSE(blocks.empty()) << c.label;
            EXPECT_EQ(blocks.front(), c.block) << c.label;
        }
    }
}

TEST_F(IdleTest, AClickEndsABlockedInputWaitAtItsTime) {
    block_when_idle();
    start(".function $main@GLOBAL\nsys.void input_wait 0\nsys time_get 0\nset.pop @t\n"
          "push -1\nsys.void time_wait 1\nret\n");
    uint64_t click_at = platform.now_ms() + 250;
    PlatformEvent click;
    click.kind = EventKind::MouseDown;
    platform.queue_event(click_at, click);
    vm.sched.hooks.pump = [this](Vm&) {
        ++pumps;
        PlatformEvent e;
        while (platform.poll_event(e)) {
            presses.insert(kCodeLeft);
            event_handled = true;
        }
    };
    for (int i = 0; i < 100 && global("@t") == INT_MIN; ++i) {
        pass();
    }
    EXPECT_EQ(global("@t") - static_cast<int32_t>(click_at), 1) << "the pass after the click";
    EXPECT_LT(pumps, 10);
    EXPECT_EQ(blocks.front(), kMaxIdleMs) << "no deadline: the longest block";
}

} // namespace
} // namespace tovrel::test
