/*
 * Tests how script events reach their handlers and how clicks move frames to their targets.
 * Handlers write what they received into the decimal digits of @log, so one number holds both the
 * order of the calls and their arguments. Scripts end in an endless wait, which keeps the thread,
 * its frames and its handlers in place for inspection between passes. A click takes effect in two
 * passes: the first moves the frames after the threads have had their turns, and the next runs the
 * code at the targets.
 */
#include "scheduler_fixture.h"
#include "vm/event_handlers.h"

namespace tovrel::test {
namespace {

// While the thread waits, the -1 stays on its stack, and the stack checks below count it.
constexpr const char* kForever = "push -1\nsys.void time_wait 1\n";

class EventTest : public SchedulerTest {
  protected:
    // Handlers $h1..$h3 append their digit and their two arguments to @log.
    static std::string handlers() {
        std::string s;
        // Each call shifts @log by three digits and adds k, a and b: handler 3 with arguments 1
        // and 2 adds 312. The leftmost group is the handler that ran first.
        for (int k = 1; k <= 3; ++k) {
            s += ".function $h" + std::to_string(k) +
                 "@GLOBAL\nparams a:int b:int\nload @log\npush 1000\nmul\npush " +
                 std::to_string(k * 100) +
                 "\nadd\nload _a\npush 10\nmul\nadd\nload _b\nadd\nset.pop @log\nret\n";
        }
        return s;
    }
    // The call is a parameter because event_remove takes the same two arguments as the calls that
    // add.
    static std::string add(const char* call, int k) {
        return push_fn("$h" + std::to_string(k) + "@GLOBAL") + "\nspush \"ev\"\nsys.void " + call +
               " 2\n";
    }
};

TEST_F(EventTest, HandlersInOneThreadRunLastDeliveredFirst) {
    // h2 and h3 are appended and h1 is put in front, so the list order differs from the order of
    // registration. The value pushed last before the event name becomes a, so a is 1 and b is 2.
    start(".function $main@GLOBAL\n" + add("event_add", 2) + add("event_add", 3) +
          add("event_add_first", 1) +
          "push 0\nset.pop @log\npush 2\npush 1\nspush \"ev\"\nsys event_raise 3\nset.pop @r\n" +
          kForever + "ret\n" + handlers());
    pass();
    EXPECT_EQ(global("@r"), 0);
    // Delivered in list order h1 h2 h3, each on top of the previous one.
    EXPECT_EQ(global("@log"), 312'212'112);
    EXPECT_EQ(vm.threads[0]->frames.size(), 1u);
    EXPECT_EQ(stack_top(*vm.threads[0]), vm.threads[0]->frames[0].local_base + 1)
        << "the wait's argument only: the raise left its result, the handlers nothing";
}

TEST_F(EventTest, RaiseIntoAThreadDeliversInReverseOrder) {
    start(".function $main@GLOBAL\n" + add("event_add", 1) + add("event_add", 2) +
          "push 0\nset.pop @log\npush 4\npush 3\nspush \"ev\"\npush -1\n"
          "sys.void event_raise_thread 4\n" +
          kForever + "ret\n" + handlers());
    pass();
    // h2 is delivered first and h1 on top of it, so h1 runs first: 134, then 234. Raising within
    // the thread gives the opposite order.
    EXPECT_EQ(global("@log"), 134'234);
}

TEST_F(EventTest, HandlersGoWithTheirThreadAndRaisingDropsOrphans) {
    // $reg returns right after adding its handler, which ends its thread. The wait of 3 in $main
    // holds the raise back until the entries below have been put into the list.
    start(".function $main@GLOBAL\n" + push_fn("$reg@GLOBAL") +
          "\nsys.void thread_create 1\npush 3\nsys.void time_wait 1\npush 0\n"
          "set.pop @log\npush 2\npush 1\nspush \"ev\"\nsys.void event_raise 3\n" +
          kForever + "ret\n.function $reg@GLOBAL\n" + add("event_add", 1) + "ret\n" + handlers());
    passes(2);
    EXPECT_TRUE(vm.sched.handlers.empty()) << "the handler went with the thread that added it";
    CodePos h1 = find_function(vm, name_hash("$h1@GLOBAL"));
    // No thread has the ids 999 or 998. Raising removes the ordinary entry and keeps the permanent
    // one, but runs neither.
    vm.sched.handlers.push_back({999, false, name_hash("ev"), h1});
    vm.sched.handlers.push_back({998, true, name_hash("ev"), h1});
    passes(5);
    // The script sets @log to 0 only after its wait, so 0 also shows that it got as far as the
    // raise.
    EXPECT_EQ(global("@log"), 0) << "no owner, no delivery";
    ASSERT_EQ(vm.sched.handlers.size(), 1u);
    EXPECT_TRUE(vm.sched.handlers[0].permanent);
}

TEST_F(EventTest, PermanentHandlersSurviveRemovalAndResets) {
    start(".function $main@GLOBAL\n" + add("event_add", 1) + add("event_remove", 1) +
          add("event_add", 2) + kForever + "ret\n" + handlers());
    vm.init_phase = true;
    pass();
    EXPECT_EQ(vm.sched.handlers.size(), 2u) << "nothing is removed during the init phase";
    vm.init_phase = false;
    make_handlers_permanent(vm);

    // The init phase is over, so the first removal of h3 works and only the second one added
    // stays: two permanent handlers and one other.
    start(".function $main@GLOBAL\n" + add("event_remove", 1) + add("event_add", 3) +
          add("event_remove", 3) + add("event_add", 3) + kForever + "ret\n" + handlers());
    pass();
    ASSERT_EQ(vm.sched.handlers.size(), 3u);
    EXPECT_TRUE(vm.sched.handlers[0].permanent) << "event_remove leaves permanent handlers";
    reset_run_threads(vm);
    EXPECT_EQ(vm.sched.handlers.size(), 2u) << "a reset drops the rest";
}

TEST_F(EventTest, TheStartEventRunsItsHandlerWithoutAResult) {
    start(".function $main@GLOBAL\n" + add("event_add", 1) + kForever + "ret\n" + handlers());
    pass();
    vm.globals.clear();
    std::vector<Value> args = {int_value(5), int_value(6)};
    raise_event(vm, name_hash("ev"), args);
    pass();
    // @log was cleared and counts as 0, so the result is 100 + 5 * 10 + 6. Here the arguments are
    // given in parameter order, not reversed as on the script stack.
    EXPECT_EQ(global("@log"), 156);
    EXPECT_EQ(stack_top(*vm.threads[0]), vm.threads[0]->frames[0].local_base + 1);
}

class ClickTest : public SchedulerTest {
  protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        // Two nested frames wait at once. Both have a target A, and only $inner has B and C; its B
        // target is a label it has already passed. Without a click on A, $outer would store 2
        // after $inner returns.
        start(std::string(".function $main@GLOBAL\ntarget.a outer_hit\ncall.void $inner@GLOBAL 0\n"
                          "push 2\nset.pop @outer\nret\nouter_hit:\npush 1\nset.pop @outer\n") +
              kForever +
              "ret\n.function $inner@GLOBAL\nback:\ntarget.b back\ntarget.c middle\n"
              "target.a inner_hit\n" +
              kForever +
              "ret\ninner_hit:\npush 1\nset.pop @inner\nret\nmiddle:\npush 3\nset.pop @inner\n" +
              kForever + "ret\n");
        pass();
    }
};

TEST_F(ClickTest, ALeftClickMovesEveryFrameWithTargetA) {
    presses = {kCodeLeft};
    pass();
    EXPECT_EQ(global("@inner"), INT_MIN) << "the frames move after the turns";
    pass();
    EXPECT_EQ(global("@inner"), 1);
    // Had only the inner frame moved, the outer one would have gone on behind its call and stored
    // 2.
    EXPECT_EQ(global("@outer"), 1) << "the outer frame took its own target A";
    EXPECT_EQ(vm.threads[0]->pending_events, (std::array<bool, 3>{}));
}

TEST_F(ClickTest, TargetsBehindThePositionAreNotTaken) {
    presses = {kCodeRight};
    passes(2);
    // INT_MIN is what global gives for a variable that no script has set.
    EXPECT_EQ(global("@inner"), INT_MIN);
    EXPECT_TRUE(vm.threads[0]->pending_events[1]) << "the press stays pending";
    presses = {kCodeMiddle};
    passes(2);
    // The code at middle waits again and does not return, so the outer frame stays at its call and
    // stores nothing.
    EXPECT_EQ(global("@inner"), 3);
    EXPECT_EQ(global("@outer"), INT_MIN) << "the outer frame has no target C";
}

TEST_F(SchedulerTest, SkippingTakesTargetAWithoutAClick) {
    start(".function $main@GLOBAL\n" + push_fn("$side@GLOBAL") +
          "\nsys.void thread_create 1\nsys.void input_wait 0\nret\n"
          ".function $side@GLOBAL\ntarget.a hit\n" +
          kForever + "ret\nhit:\npush 1\nset.pop @hit\n" + kForever + "ret\n");
    // The first passes let the second thread start and register its target before skipping is
    // switched on.
    passes(2);
    vm.sched.skip.forced = true;
    pass();
    EXPECT_EQ(global("@hit"), INT_MIN);
    pass();
    EXPECT_EQ(global("@hit"), 1);
}

} // namespace
} // namespace tovrel::test
