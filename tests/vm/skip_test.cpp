/*
 * Checks how the flags in vm.sched.skip, Caps Lock and the read state of the line decide whether
 * the script skips, and how modes, script calls and a reset change those flags. Asking is_skipping
 * can itself change state: it may switch the read flag, turn Caps Lock off, pump messages and use
 * up presses. The tests therefore check the state after a call as well as its answer. SkipCalls
 * carries state from one eval to the next, so its steps depend on their order.
 */
#include "scheduler_fixture.h"
#include "vm/skip_modes.h"

namespace tovrel::test {
namespace {

class SkipTest : public SchedulerTest {};

// Gathers the four flags that set_skip_mode changes, so that a case can compare them at once.
struct Flags {
    bool forced, read, auto_mode, choice;
    friend bool operator==(const Flags&, const Flags&) = default;
};

TEST_F(SkipTest, TheSkippingTest) {
    struct Case {
        const char* what;
        int lock;
        bool forced, read, auto_mode, auto_ready, choice, caps, already_read;
        bool skipping;
        bool read_after;
    };
    // A nonzero lock stops every kind of skip in the table and leaves the read flag as it was.
    // Unlocked, Caps Lock on a read line turns the read flag on, while an unread line turns it
    // off: read = true with already_read = false gives no skip and read_after = false. Auto mode
    // skips only once auto_ready is set.
    const Case cases[] = {
        {"nothing", 0, false, false, false, false, false, false, true, false, false},
        {"forced", 0, true, false, false, false, false, false, false, true, false},
        {"choice", 0, false, false, false, false, true, false, false, true, false},
        {"read on a read line", 0, false, true, false, false, false, false, true, true, true},
        {"read on an unread line", 0, false, true, false, false, false, false, false, false, false},
        {"caps lock on a read line", 0, false, false, false, false, false, true, true, true, false},
        {"caps lock on an unread line", 0, false, false, false, false, false, true, false, false,
         false},
        {"auto, not ready", 0, false, false, true, false, false, false, true, false, false},
        {"auto and ready", 0, false, false, true, true, false, false, true, true, false},
        {"locked forced", 1, true, false, false, false, false, false, true, false, false},
        {"locked read", 2, false, true, false, false, false, false, true, false, true},
        {"locked caps lock", 1, false, false, false, false, false, true, true, false, false},
        {"locked auto", 1, false, false, true, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SkipState& s = vm.sched.skip;
        // Each row starts from a fresh state. Caps Lock and already_read live outside SkipState
        // and so are set separately below.
        s = SkipState{};
        s.lock = c.lock;
        s.forced = c.forced;
        s.read = c.read;
        s.auto_mode = c.auto_mode;
        s.auto_ready = c.auto_ready;
        s.choice = c.choice;
        caps_lock = c.caps;
        vm.already_read = c.already_read;
        EXPECT_EQ(is_skipping(vm), c.skipping) << c.what;
        EXPECT_EQ(s.read, c.read_after) << c.what;
    }
}

TEST_F(SkipTest, RightButtonStopsCapsLockSkip) {
    caps_lock = true;
    vm.already_read = true;
    vm.sched.skip.read = true;
    // With the right button up, this state would skip, since the read flag is on and the line is
    // read. Holding it cancels both the flag and Caps Lock.
    held = {kCodeRight};
    presses = {kCodeLeft, kCodeRight, kCodeMiddle, kCodeExtra};
    EXPECT_FALSE(is_skipping(vm));
    EXPECT_FALSE(caps_lock);
    EXPECT_EQ(caps_lock_offs, 1);
    EXPECT_FALSE(vm.sched.skip.read);
    EXPECT_EQ(pumps, 1);
    // The left, right and middle presses are used up so that the click which stops the skip does
    // not act a second time. A press of the extra code stays for its own reader.
    EXPECT_EQ(presses, std::set<int>{kCodeExtra});
}

TEST_F(SkipTest, SkipModes) {
    struct Case {
        int mode;
        int fast_mode_ar;
        bool ctrl_setting;
        Flags before, after;
    };
    // Starting from all shows what a mode clears, and starting from none shows what it sets.
    constexpr Flags all{true, true, true, true};
    constexpr Flags none{false, false, false, false};
    // Mode 1 picks read when fast_mode_ar is 1 and forced when it is 0; mode 5 makes the same
    // choice from the Ctrl setting. Mode 2 keeps forced as it was: {true, false, true, true}
    // becomes {true, true, false, false}. Mode 9 stands for a number without a mode of its own and
    // clears only choice, whereas 7 clears everything.
    const Case cases[] = {
        {0, 0, false, all, none},
        {7, 0, false, all, none},
        {1, 1, false, all, {false, true, false, false}},
        {1, 0, false, all, {true, false, false, false}},
        {2, 0, false, {true, false, true, true}, {true, true, false, false}},
        {2, 0, false, none, {false, true, false, false}},
        {3, 0, false, all, {false, false, true, false}},
        {4, 0, false, all, {true, false, false, false}},
        {5, 1, true, all, {false, true, false, false}},
        {5, 1, false, all, {true, false, false, false}},
        {6, 0, false, none, {true, false, false, true}},
        {9, 0, false, all, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SkipState& s = vm.sched.skip;
        s.forced = c.before.forced;
        s.read = c.before.read;
        s.auto_mode = c.before.auto_mode;
        s.choice = c.before.choice;
        s.fast_mode_ar = c.fast_mode_ar;
        // The hook stays installed after this round of the loop, so it captures its own copy of
        // the setting.
        bool ctrl = c.ctrl_setting;
        vm.sched.input.ctrl_skip_setting = [ctrl](Vm&) { return ctrl; };
        set_skip_mode(vm, c.mode);
        EXPECT_TRUE((Flags{s.forced, s.read, s.auto_mode, s.choice}) == c.after)
            << "mode " << c.mode;
    }
}

TEST_F(SkipTest, SkipCalls) {
    std::vector<int32_t> stored;
    int menu_refreshes = 0;
    std::vector<int> suppressed;
    vm.sched.hooks.store_fast_mode = [&](Vm&, int32_t v) { stored.push_back(v); };
    vm.sched.hooks.refresh_choice_menu = [&](Vm&) { ++menu_refreshes; };
    vm.sched.input.suppress_click = [&](Vm&, int code) { suppressed.push_back(code); };
    bool ctrl = false;
    vm.sched.input.ctrl_held = [&](Vm&) { return ctrl; };

    EXPECT_EQ(eval("push 6\nsys.void skip_set_flags 1\nsys skip_get_flags 0").i, 6);
    ctrl = true;
    // Holding Ctrl hides the flags from the script but does not clear them; auto_mode_get still
    // gives 1 afterwards.
    EXPECT_EQ(eval("sys skip_get_flags 0").i, 0) << "0 while Ctrl is held";
    ctrl = false;
    EXPECT_EQ(eval("sys auto_mode_get 0").i, 1);

    caps_lock = true;
    // The first lock also turns Caps Lock off. The second call finds the lock already held and
    // gives 0.
    EXPECT_EQ(eval("sys skip_lock 0").i, 1);
    EXPECT_FALSE(caps_lock);
    EXPECT_EQ(eval("sys skip_lock 0").i, 0);
    vm.already_read = true;
    EXPECT_EQ(eval("sys skip_is_active 0").i, 0);
    // One unlock is enough after two skip_lock calls. The flags set to 6 have outlasted the lock,
    // so skipping resumes.
    EXPECT_EQ(eval("sys.void skip_unlock 0\nsys skip_is_active 0").i, 1);
    EXPECT_EQ(eval("sys is_text_read 0").i, 1);

    // Ends with the flags at 0, so that forced, when it is checked below, can only come from the
    // choice skip.
    EXPECT_EQ(eval("push 3\nsys.void fast_mode_flag_set 1\npush 1\nsys.void auto_ready_set 1\n"
                   "push 0\nsys skip_set_flags 1")
                  .i,
              0);
    EXPECT_EQ(stored, std::vector<int32_t>{3});
    EXPECT_EQ(vm.sched.skip.fast_mode_ar, 3);
    EXPECT_TRUE(vm.sched.skip.auto_ready);

    EXPECT_EQ(eval("sys.void choice_skip_start 0\nsys choice_skip_active 0").i, 0)
        << "no next-choice mark: no choice skip";
    // With the mark set, starting turns forced on as well and suppresses the middle click.
    EXPECT_EQ(eval("sys.void choice_next_enable 0\nsys.void choice_skip_start 0\n"
                   "sys choice_skip_active 0")
                  .i,
              1);
    EXPECT_EQ(suppressed, std::vector<int>{kCodeMiddle});
    EXPECT_TRUE(vm.sched.skip.forced);
    // Ending takes forced back down and gives 1 only if a choice skip was running.
    EXPECT_EQ(eval("sys choice_skip_end 0").i, 1);
    EXPECT_FALSE(vm.sched.skip.forced);
    EXPECT_EQ(eval("sys choice_skip_end 0").i, 0);
    // The mark outlives the skip it allowed; taking it gives 1 once and clears it.
    EXPECT_EQ(eval("sys choice_next_take 0").i, 1);
    EXPECT_EQ(eval("sys choice_next_take 0").i, 0);
    EXPECT_EQ(eval("sys.void choice_prev_enable 0\nsys choice_prev_take 0").i, 1);
    // Counts over all the evals above, so adding or removing a call that refreshes the menu
    // changes it.
    EXPECT_EQ(menu_refreshes, 5);
}

TEST_F(SkipTest, ResetClearsTheSkipStateButAutoReadyAndTheFastModeFlag) {
    SkipState& s = vm.sched.skip;
    // The values are positional and follow the member order of SkipState, so a new or moved member
    // shifts them. None is zero or false, which lets a cleared member be told from a kept one.
    s = {true, true, true, true, true, 3, 1, true, true};
    vm.sched.clock.turbo = true;
    vm.already_read = true;
    reset_run_threads(vm);
    EXPECT_FALSE(s.forced || s.read || s.auto_mode || s.choice || s.next_choice || s.prev_choice);
    EXPECT_EQ(s.lock, 0);
    EXPECT_TRUE(s.auto_ready);
    EXPECT_EQ(s.fast_mode_ar, 1);
    EXPECT_FALSE(vm.sched.clock.turbo);
    EXPECT_FALSE(vm.already_read);
    EXPECT_EQ(vm.threads.size(), 1u);
    EXPECT_EQ(vm.threads[0]->id, 0);
}

} // namespace
} // namespace tovrel::test
