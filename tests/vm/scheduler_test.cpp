/*
 * Steps scheduler_pass one call at a time over small assembled scripts and checks the code it
 * returns, the frames drawn, the messages pumped and the time slept. A test first starts thread 0,
 * then sets hooks or settings and calls pass; a result of 0 means the run goes on, the other codes
 * tell the caller to load a game or start over. The fixture's counters add up across passes, so a
 * test that compares frames per setting clears them itself.
 */
#include "scheduler_fixture.h"

namespace tovrel::test {
namespace {

// A wait of -1 has no deadline, so the thread stays alive and parked and later passes still have
// something to schedule.
constexpr const char* kForever = "push -1\nsys.void time_wait 1\n";

class PassTest : public SchedulerTest {};

TEST_F(PassTest, SystemRequestsEndThePassUnlessTheDisplayIsSuspended) {
    start(std::string(".function $main@GLOBAL\n") + kForever + "ret\n");
    int answer = kSchedulerLoadGame;
    int asked = 0;
    bool suspended = true;
    vm.sched.hooks.system_requests = [&](Vm&) {
        ++asked;
        return answer;
    };
    vm.sched.hooks.display_suspended = [&](Vm&) { return suspended; };
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(frames, 0) << "a suspended display draws nothing";
    EXPECT_EQ(pumps, 1) << "but messages are pumped";
    suspended = false;
    EXPECT_EQ(pass(), kSchedulerLoadGame);
    answer = kSchedulerStartOver;
    EXPECT_EQ(pass(), kSchedulerStartOver);
    answer = 0;
    EXPECT_EQ(pass(), 0);
}

TEST_F(PassTest, ALoadRequestFromATurnEndsThePass) {
    // string_len serves here only as a call the script can reach; its handler sets the yield that
    // the pass must turn into kSchedulerLoadGame.
    register_syscall(vm.syscalls, "string_len", [](const SyscallArgs& call) {
        *call.yield = Yield::LoadRequested;
        call.push_int(0);
        return SyscallResult::Done;
    });
    start(".function $main@GLOBAL\nsys.void string_len 0\n" + std::string(kForever) + "ret\n");
    EXPECT_EQ(pass(), kSchedulerLoadGame);
    EXPECT_EQ(pumps, 0) << "the pass ends after the turn";
}

TEST_F(PassTest, SleepsUntilTheNearestDeadlineAtMostOneMillisecond) {
    // Off the virtual clock the pass sleeps on the platform, whose time can be read before and
    // after.
    vm.sched.settings.virtual_clock = false;
    start(".function $main@GLOBAL\npush 40\nsys.void time_wait 1\n" + std::string(kForever) +
          "ret\n");
    uint64_t t = platform.now_ms();
    pass();
    EXPECT_EQ(platform.now_ms() - t, 1u) << "a deadline 40 ms ahead";
    vm.sched.skip.forced = true;
    t = platform.now_ms();
    pass();
    EXPECT_EQ(platform.now_ms(), t) << "no sleep while skipping";
    vm.sched.skip.forced = false;
    t = platform.now_ms();
    pass();
    EXPECT_EQ(platform.now_ms() - t, 1u) << "waits until the thread ends count as none";

    // A thread stopped by its budget is not waiting at all.
    vm.sched.settings.turn_budget = 100;
    // The loop never waits, so only the budget of 100 ends its turn. The thread is still ready to
    // run, and a sleep would delay it.
    start(".function $main@GLOBAL\nloop:\njmp loop\nret\n");
    t = platform.now_ms();
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(platform.now_ms(), t);
}

TEST_F(PassTest, FramesArePacedAndThinnedWhileSkipping) {
    start(".function $main@GLOBAL\n" + push_fn("$w@GLOBAL") + "\nsys.void thread_create 1\n" +
          "sys.void input_wait 0\nret\n.function $w@GLOBAL\n" + kForever + "ret\n");
    // 1000 / 80 truncates to 12 ms, and 120 passes of one virtual millisecond give 120 / 12 = 10
    // frames.
    passes(120);
    EXPECT_EQ(frames, 10) << "at most 80 frames a second: one in 12 ms";

    struct Case {
        int agg_skip;
        bool choice;
        int drawn_of_12;
    };
    // One frame in agg_skip + 1 is drawn, so 1 gives 12 / 2 = 6 and 3 gives 12 / 4 = 3. The value
    // 9 draws as many as 3 does, and a choice skip draws none.
    for (Case c : {Case{0, false, 12}, Case{1, false, 6}, Case{3, false, 3}, Case{9, false, 3},
                   Case{0, true, 0}}) {
        vm.sched.settings.agg_skip = c.agg_skip;
        vm.sched.settings.max_fps = 1000;
        vm.sched.skip.forced = true;
        vm.sched.skip.choice = c.choice;
        frames = 0;
        uint32_t counted = vm.sched.frame_counter;
        for (int i = 0; i < 12; ++i) {
            // Set before each pass so that all 12 frames are due whatever the pacing says.
            vm.sched.frame_forced = true;
            pass();
        }
        EXPECT_EQ(frames, c.drawn_of_12) << c.agg_skip << " " << c.choice;
        EXPECT_EQ(vm.sched.frame_counter - counted, 12u) << "every due frame counts";
    }
}

TEST_F(PassTest, NoThreadsMeansStartingOver) {
    // The reset leaves thread 0 alone, so destroying it empties the list.
    reset_run_threads(vm);
    destroy_thread(vm, *vm.threads[0]);
    EXPECT_EQ(pass(), kSchedulerStartOver);
}

} // namespace
} // namespace tovrel::test
