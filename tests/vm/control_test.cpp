/*
 * Runs small scripts through the instructions that steer control flow: switches, jump tables, line
 * marks, event, skip and cleanup targets, and text output. Each path through a script leaves a
 * different number, so the returned value or a global tells which path was taken. Where that is
 * not enough, the tests read the thread's frames, its pending events or the calls its hooks
 * received. Scripts run on thread 0, whose bottom frame can still be inspected after its function
 * has returned.
 */
#include "vm_fixture.h"

namespace tovrel::test {
namespace {

class ControlTest : public VmTest {};

// "xyz" does not match, so control jumps to second, where "aBC" has to match "Abc" and give 20. A
// comparison that minds letter case would reach third and give 30.
TEST_F(ControlTest, SwitchOnStringsIgnoresLetterCase) {
    const char* body = R"(
    spush "Abc"
    switch cases
cases:
    spush "xyz"
    case second
    pop
    push 10
    ret
second:
    pop
    spush "aBC"
    case third
    pop
    push 20
    ret
third:
    pop
    push 30)";
    EXPECT_EQ(eval(body).i, 20);
}

TEST_F(ControlTest, OrderingCaseTests) {
    struct Case {
        const char* test;
        const char* value;
        int32_t taken; // 1 when the test holds (no jump)
    };
    // The tested value is the left operand and the selector 5 the right one: case.gt with 6 asks
    // whether 6 > 5. A float equals an integer of the same value, and a string tests greater than
    // the number.
    const Case cases[] = {
        {"case.gt", "push 6", 1},      {"case.gt", "push 5", 0}, {"case.lt", "push 4", 1},
        {"case.le", "push 5", 1},      {"case.ge", "push 4", 0}, {"case", "fpush 5", 1},
        {"case.gt", "spush \"a\"", 1},
    };
    for (const Case& c : cases) {
        std::string body = std::string("push 5\nswitch go\ngo:\n") + c.value + "\n" + c.test +
                           " no\npop\npush 1\nret\nno:\npop\npush 0";
        EXPECT_EQ(eval(body).i, c.taken) << c.test << " " << c.value;
    }
}

TEST_F(ControlTest, JumpTableTakesTheLastEntryOutOfRange) {
    // With three entries the indices 0 to 2 are in range. Both 7 and -1 go to the third, so a
    // negative selector does not fall back on the first.
    for (auto [selector, expected] : {std::pair{0, 100}, {1, 200}, {2, 300}, {7, 300}, {-1, 300}}) {
        std::string body = "push " + std::to_string(selector) +
                           "\njtable a b c\na:\npush 100\nret\nb:\npush 200\nret\nc:\npush 300";
        EXPECT_EQ(eval(body).i, expected) << selector;
    }
}

TEST_F(ControlTest, LineSetsReadMarksOnThreadZero) {
    load("story", ".readmarks 16\n.function $s@GLOBAL\nline 3\nret\n");
    run("$s@GLOBAL");
    // The flag tells whether the line was read before this run, so the first run sets the mark but
    // still reports false.
    EXPECT_FALSE(vm.already_read);
    EXPECT_EQ(thread0().frames[0].line, 3);
    run("$s@GLOBAL");
    EXPECT_TRUE(vm.already_read);
    EXPECT_EQ(vm.read_marks[0]->bitmap[0], 0x08);

    load("nomarks", ".function $n@GLOBAL\nline 9\nret\n");
    run("$n@GLOBAL");
    EXPECT_FALSE(vm.already_read) << "no marks at depth 0 clear the flag";
}

TEST_F(ControlTest, LinesOfNestedCallsWithAndWithoutTheHook) {
    load("lines", R"(
.function $outer@GLOBAL
    line 5
    call $inner@GLOBAL 0
    line 7
    ret
.function $inner@GLOBAL
    line 40
    push 1
    ret
)");
    EXPECT_EQ(run("$outer@GLOBAL").i, 1);
    EXPECT_EQ(thread0().frames[0].line, 7);

    std::vector<std::pair<size_t, int16_t>> seen; // depth, line
    // The frame already holds the new line number when the hook is called, and the depth counts
    // the running function itself.
    vm.hooks.line = [&](Vm&, ScriptThread& t) {
        seen.emplace_back(t.frames.size(), t.frames.back().line);
    };
    run("$outer@GLOBAL");
    // The lambda refers to the local seen, which is gone before the fixture's vm is.
    vm.hooks.line = nullptr;
    EXPECT_EQ(seen, (std::vector<std::pair<size_t, int16_t>>{{1, 5}, {2, 40}, {1, 7}}));
}

TEST_F(ControlTest, PendingEventTargetIsTakenAtOnce) {
    load("events", R"(
.function $e@GLOBAL
    target.b gotb
    target.a gota
    push 0
    ret
gota:
    push 1
    ret
gotb:
    push 2
    ret
)");
    // The three flags stand for A, B and C in that order. Passing target.b leaves A pending, and
    // target.a then jumps at once and clears it.
    thread0().pending_events = {true, false, false};
    EXPECT_EQ(run("$e@GLOBAL").i, 1);
    EXPECT_FALSE(thread0().pending_events[0]);
    // With nothing pending the same instruction only records its target in the frame, and the
    // script runs on to 0.
    EXPECT_EQ(run("$e@GLOBAL").i, 0);
    EXPECT_FALSE(thread0().frames[0].seen().event_targets[0].empty());

    load("all", ".function $all@GLOBAL\ntarget.all hit\npush 0\nret\nhit:\npush 1\nret\n");
    thread0().pending_events = {false, true, true};
    EXPECT_EQ(run("$all@GLOBAL").i, 1);
    EXPECT_TRUE(thread0().pending_events[1]) << "C is taken before B";
    EXPECT_FALSE(thread0().pending_events[2]);
}

TEST_F(ControlTest, SkipUnwindsToTheFrameWithATarget) {
    load("skip", R"(
.function $inner@GLOBAL
    push 99
    skip
    push 1
    ret
.function $outer@GLOBAL
    skip.target done
    push 5
    call $inner@GLOBAL 0
    push 2
    ret
done:
    push 3
    ret
)");
    // $inner has no skip target, so its frame is dropped together with its 99, and $outer goes on
    // at done.
    EXPECT_EQ(run("$outer@GLOBAL").i, 3);
    EXPECT_EQ(thread0().frames.size(), 1u);
    EXPECT_EQ(stack_top(thread0()), thread0().frames[0].local_base + 2) << "5 and 3 remain";
}

TEST_F(ControlTest, CleanupTargetRunsBeforeTheReturn) {
    load("cleanup", R"(
.function $c@GLOBAL
    push 1
    set.pop @order
    cleanup.target tidy
    call.void $body@GLOBAL 0
    push 10
    addset.pop @order
    load @order
    ret
.function $body@GLOBAL
    cleanup.target tidy2
    ret
tidy2:
    push 100
    addset.pop @order
    ret
tidy:
    push 1000
    addset.pop @order
    ret
)");
    run("$c@GLOBAL");
    // Each step adds its own digit: 1 at the start, 100 from the cleanup of $body, 10 after the
    // call and 1000 from the cleanup of $c. A 0 or 2 in any place would mean a step was missed or
    // ran twice.
    EXPECT_EQ(vm.globals.find(name_hash("@order@GLOBAL"))->i, 1111);
}

TEST_F(ControlTest, TextInstructionsReachTheHooks) {
    std::vector<std::string> seen;
    vm.hooks.text = [&](Vm&, ScriptThread&, std::string_view t) {
        seen.push_back("text " + to_utf8_or_raw(t));
        return TextStep::Done;
    };
    vm.hooks.control = [&](Vm&, ScriptThread&, std::string_view t) {
        seen.push_back("control " + std::string(t));
        return TextStep::Done;
    };
    vm.hooks.text_end = [&](Vm&, ScriptThread&) {
        seen.push_back("end");
        // The first end makes three entries and asks to run again; the second makes four and is
        // done.
        return seen.size() < 4 ? TextStep::Again : TextStep::Done;
    };
    load("text",
         ".function $t@GLOBAL\ntext \"こんにちは\"\ncontrol \"s100\"\ntext.end\npush 1\nret\n");
    EXPECT_EQ(run("$t@GLOBAL").i, 0) << "the first end asks to run again";
    EXPECT_EQ(last_yield, Yield::Yielded);
    // The thread resumes at the same text.end, not behind it, which is why "end" is seen twice.
    run_thread(vm, thread0());
    EXPECT_EQ(top_of(thread0()).i, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"text こんにちは", "control s100", "end", "end"}));
}

} // namespace
} // namespace tovrel::test
