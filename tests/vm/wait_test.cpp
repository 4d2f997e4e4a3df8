/*
 * Runs scripts that wait for time, frames or input, and steps the scheduler pass by pass to see
 * when each wait ends. The scripts store clock readings or a done mark in globals, and a global
 * that still reads INT_MIN shows that the script has not got that far. Between passes the tests
 * move the platform clock, feed presses or change scheduler settings. Starting another script does
 * not empty the globals, so tests clear them where an old value would hide the new result.
 */
#include "scheduler_fixture.h"

namespace tovrel::test {
namespace {

class WaitTest : public SchedulerTest {
  protected:
    // main: @before, a wait of ms, @after, then it waits until the end.
    void start_wait(int32_t ms) {
        // The last wait of -1 keeps the thread parked, so later passes do not run on into ret.
        // sys.void is used where the script has no use for the call's result.
        start(".function $main@GLOBAL\nsys time_get 0\nset.pop @before\npush " +
              std::to_string(ms) +
              "\nsys.void time_wait 1\nsys time_get 0\nset.pop @after\npush -1\n"
              "sys.void time_wait 1\nret\n");
    }
};

TEST_F(WaitTest, TimeWaitEndsExactlyAtItsDeadline) {
    start_wait(100);
    // The wait is still open after 99 passes. The script reads the clock itself when it resumes,
    // so the difference is exactly 100 even though more passes are run than needed.
    EXPECT_EQ(passes(99), 0);
    EXPECT_EQ(global("@after"), INT_MIN);
    EXPECT_EQ(passes(3), 0);
    EXPECT_EQ(global("@after") - global("@before"), 100);
}

TEST_F(WaitTest, TimeWaitZeroLastsOnePassAndRunsItInTurboWhenAsked) {
    start_wait(0);
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(pass(), 0);
    EXPECT_NE(global("@after"), INT_MIN) << "over on the next pass";

    // With this setting a zero wait makes the pass a turbo one: no frame and no sleep. The
    // following pass ends turbo, and as no time went by, both clock readings are equal.
    vm.sched.settings.no_update_on_wait0 = 1;
    frames = 0;
    start_wait(0);
    uint64_t before = platform.now_ms();
    EXPECT_EQ(pass(), 0);
    EXPECT_TRUE(vm.sched.clock.turbo);
    EXPECT_EQ(frames, 0) << "turbo draws nothing";
    EXPECT_EQ(platform.now_ms(), before) << "and does not sleep";
    EXPECT_EQ(pass(), 0);
    EXPECT_FALSE(vm.sched.clock.turbo);
    EXPECT_EQ(global("@after"), global("@before"));
}

TEST_F(WaitTest, WaitsBeyondTwelveHoursEndAtOnce) {
    struct Case {
        int32_t ms;
        bool still_waiting;
    };
    // Twelve hours are 12 * 3600 * 1000 = 43,200,000 ms. That exact length still waits, 100 ms
    // more ends at once, and -1 is the wait without an end.
    for (Case c : {Case{43'200'000, true}, Case{43'200'100, false}, Case{-1, true}}) {
        start_wait(c.ms);
        passes(3);
        EXPECT_EQ(global("@after") == INT_MIN, c.still_waiting) << c.ms;
        // The second case stores @after. Left in place, it would make the -1 case look finished.
        vm.globals.clear();
    }
}

TEST_F(WaitTest, ADeadlineThatFallsOnAReservedValueStillEnds) {
    // now + 4 is -1, which marks a wait until the thread ends.
    start_wait(4);
    // The offset makes the clock read -5 when the wait starts, so that a deadline 4 ms later would
    // be exactly -1.
    vm.sched.clock.offset = -static_cast<int32_t>(platform.now_ms()) - 5;
    passes(10);
    // Asserted before the subtraction below, which would overflow if @after were still INT_MIN.
    ASSERT_NE(global("@after"), INT_MIN);
    EXPECT_LE(global("@after") - global("@before"), 4);
}

TEST_F(WaitTest, TimeWaitUntilKeepsTheRhythmAndRestartsFromAFarBase) {
    // @r1 = until(now - offset, 100), @r2 = until(@r1, 100).
    auto run_until = [&](int32_t offset) {
        // The duration is pushed first and the base last. The call returns the deadline it used,
        // and the script passes that on as the next base, so both waits stay on one grid of 100
        // ms.
        start(".function $main@GLOBAL\nsys time_get 0\nset.pop @t0\npush 100\nsys time_get 0\n"
              "push " +
              std::to_string(offset) +
              "\nsub\nsys time_wait_until 2\nset.pop @r1\nsys time_get 0\nset.pop @t1\n"
              "push 100\nload @r1\nsys time_wait_until 2\nset.pop @r2\nsys time_get 0\n"
              "set.pop @t2\npush -1\nsys.void time_wait 1\nret\n");
        passes(400);
    };
    // The base is t0 - 50, so the first deadline is t0 - 50 + 100 = t0 + 50 and the second t0 +
    // 150.
    run_until(50);
    int32_t t0 = global("@t0");
    EXPECT_EQ(global("@r1"), t0 + 50);
    EXPECT_EQ(global("@t1"), t0 + 50) << "waited 50 ms";
    EXPECT_EQ(global("@r2"), t0 + 150) << "no drift from the chained base";
    EXPECT_EQ(global("@t2"), t0 + 150);

    vm.globals.clear();
    // Here base plus duration would be t0 - 4900, long past, so the wait counts its 100 ms from
    // the current time.
    run_until(5000);
    t0 = global("@t0");
    EXPECT_EQ(global("@r1"), t0 + 100) << "a base far in the past starts from now";
    EXPECT_EQ(global("@t1"), t0 + 100);
}

TEST_F(WaitTest, ALateRhythmReportsNowMinusTen) {
    // The base is in rhythm but the thread comes back long after the deadline.
    start(".function $main@GLOBAL\npush 10\nsys time_get 0\npush 5\nsub\n"
          "sys time_wait_until 2\nset.pop @r\nsys time_get 0\nset.pop @t\npush -1\n"
          "sys.void time_wait 1\nret\n");
    // This pass enters the wait with a deadline 5 ms ahead. The 300 ms sleep then carries the
    // clock far beyond it, and the call returns the current time minus 10 instead of the missed
    // deadline.
    pass();
    platform.sleep_ms(300);
    passes(2);
    EXPECT_EQ(global("@r"), global("@t") - 10);
}

TEST_F(WaitTest, ReadSkipEndsThreadZerosWaitOnlyOnAReadLine) {
    start_wait(1000);
    vm.sched.skip.read = true;
    vm.already_read = true;
    passes(2);
    EXPECT_LE(global("@after") - global("@before"), 1) << "ends on its next turn";
    EXPECT_TRUE(vm.sched.skip.read);

    vm.globals.clear();
    start_wait(1000);
    vm.sched.skip.read = true;
    passes(2);
    EXPECT_FALSE(vm.sched.skip.read) << "an unread line switches read skip off";
    EXPECT_EQ(global("@after"), INT_MIN);
    // With read skip switched off, the wait runs its full 1000 ms.
    passes(1000);
    EXPECT_EQ(global("@after") - global("@before"), 1000);
}

TEST_F(WaitTest, ForcedSkipLeavesOtherThreadsWaiting) {
    start(".function $main@GLOBAL\n" + push_fn("$other@GLOBAL") +
          "\nsys.void thread_create 1\npush 500\nsys.void time_wait 1\npush 1\nset.pop @main\n"
          "sys.void input_wait 0\nret\n"
          ".function $other@GLOBAL\npush 500\nsys.void time_wait 1\npush 1\nset.pop @other\n"
          "push -1\nsys.void time_wait 1\nret\n");
    vm.sched.skip.forced = true;
    // Five passes are far too few for 500 ms to run out, so @main can only be set because the skip
    // ended thread 0's wait.
    passes(5);
    EXPECT_EQ(global("@main"), 1);
    EXPECT_EQ(global("@other"), INT_MIN);
}

TEST_F(WaitTest, FrameWaitForcesAFrameAndWaitsForIt) {
    vm.sched.settings.max_fps = 1; // no frame is due by time within a second
    start(".function $main@GLOBAL\nsys.void frame_wait 0\npush 1\nset.pop @done\npush -1\n"
          "sys.void time_wait 1\nret\n");
    // Counting the frame interval from now means that no frame falls due by time, so a frame in
    // the next pass must have been forced.
    vm.sched.last_frame_real = static_cast<uint32_t>(platform.now_ms());
    pass();
    EXPECT_EQ(frames, 1) << "the forced frame is drawn in the same pass";
    passes(2);
    EXPECT_EQ(global("@done"), 1);

    frames = 0;
    start(".function $main@GLOBAL\npush 1\npush 0\nsys.void frame_wait 2\npush 1\nset.pop @done\n"
          "push -1\nsys.void time_wait 1\nret\n");
    // @done is still 1 from the first script and has to go before it can show anything about the
    // second.
    vm.globals.clear();
    vm.sched.last_frame_real = static_cast<uint32_t>(platform.now_ms());
    passes(5);
    EXPECT_EQ(frames, 0) << "the no-force flag draws nothing";
    EXPECT_EQ(global("@done"), INT_MIN);
    // At one frame a second, this sleep makes a frame due by time, and that frame ends the
    // unforced wait.
    platform.sleep_ms(1000);
    passes(3);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(global("@done"), 1);
}

TEST_F(WaitTest, InputWaitEndsOnAPendingClick) {
    start(".function $main@GLOBAL\nsys input_wait 0\nset.pop @bits\nsys input_get_events 0\n"
          "set.pop @again\npush -1\nsys.void time_wait 1\nret\n");
    presses = {kCodeWheelForward};
    pass();
    EXPECT_TRUE(presses.empty()) << "a wheel step from before the wait is dropped";
    passes(3);
    EXPECT_EQ(global("@bits"), INT_MIN);
    presses = {kCodeRight};
    pass();
    EXPECT_EQ(global("@bits"), INT_MIN) << "the click becomes pending after the turns";
    EXPECT_TRUE(vm.threads[0]->pending_events[1]);
    pass();
    // Pending flag 1 comes back as bit 1, the value 2. The wait consumes the flag, so the
    // input_get_events that follows finds nothing.
    EXPECT_EQ(global("@bits"), 2);
    EXPECT_EQ(global("@again"), 0);
    EXPECT_FALSE(vm.threads[0]->pending_events[1]) << "the wait took the pending flag";
}

TEST_F(WaitTest, InputEventsAtOnceLeaveThePendingFlags) {
    thread0().pending_events = {true, false, false};
    presses = {kCodeWheelBackward, kCodeExtra};
    // Bit 0 comes from the pending flag, and 16 and 32 from the two presses. The presses are used
    // up, but unlike input_wait this call leaves the flag set.
    EXPECT_EQ(eval("sys input_get_events 0").i, 1 | 16 | 32);
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(thread0().pending_events[0]);
}

TEST_F(WaitTest, InputReleaseWaitEndsWhenEveryButtonIsUp) {
    start(".function $main@GLOBAL\nsys.void input_release_wait 0\npush 1\nset.pop @done\npush -1\n"
          "sys.void time_wait 1\nret\n");
    held = {kCodeMiddle};
    passes(5);
    EXPECT_EQ(global("@done"), INT_MIN);
    held.clear();
    // The flags are set during the wait to show that its end clears all three, so old clicks do
    // not reach a later input_wait.
    vm.threads[0]->pending_events = {true, true, true};
    passes(2);
    EXPECT_EQ(global("@done"), 1);
    EXPECT_EQ(vm.threads[0]->pending_events, (std::array<bool, 3>{}));
}

TEST_F(WaitTest, ClockSpeedAndProgress) {
    start(".function $main@GLOBAL\nfpush 2.0\nsys.void time_set_speed 1\npush 100\n"
          "sys.void time_wait 1\nsys time_get 0\nset.pop @t\nfpush 1.0\nsys.void time_set_speed 1\n"
          "push -1\nsys.void time_wait 1\nret\n");
    pass();
    int32_t t0 = now();
    uint64_t real0 = platform.now_ms();
    // The limit of 200 passes turns a wait that never ends into a failed check instead of a hang.
    for (int i = 0; i < 200 && global("@t") == INT_MIN; ++i) {
        pass();
    }
    EXPECT_EQ(global("@t"), t0 + 100);
    // 100 ms at double speed take 50 real ms; the bound leaves 2 ms for the passes around the
    // wait.
    EXPECT_LE(platform.now_ms() - real0, 52u) << "twice as fast";
    int32_t frozen = now();
    platform.sleep_ms(10);
    pass();
    EXPECT_GE(now(), frozen + 10) << "back to real speed without a jump back";
    EXPECT_LE(now(), frozen + 12);
}

TEST_F(WaitTest, ProgressIsAProportionOfTheDuration) {
    struct Case {
        int32_t start, duration, amount, expected;
    };
    // The start is relative to the current clock. 50 of 100 ms give half of 1000, whether the
    // start lies behind or ahead. Beyond the duration the result stops at the full amount, and a
    // zero or negative duration gives the full amount too.
    for (Case c : {Case{-50, 100, 1000, 500}, Case{50, 100, 1000, 500}, Case{-500, 100, 7, 7},
                   Case{0, 0, 9, 9}, Case{0, -5, 9, 9}}) {
        Seen r = eval("push " + std::to_string(c.amount) + "\npush " + std::to_string(c.duration) +
                      "\nsys time_get 0\npush " + std::to_string(c.start) +
                      "\nadd\nsys time_progress 3");
        EXPECT_EQ(r.i, c.expected) << c.start << " " << c.duration;
    }
}

} // namespace
} // namespace tovrel::test
