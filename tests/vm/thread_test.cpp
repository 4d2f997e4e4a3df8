/*
 * Checks the scheduler: creating, ending and restarting script threads, and the calls that jump to
 * or call into other files. start() takes the script for thread 0, each pass() gives the threads a
 * turn, and scripts leave their results in globals that the tests read in between. global() gives
 * INT_MIN for a variable that was never set, which shows that a step has not run yet. Many checks
 * depend on the exact pass, because ending a thread takes several steps, tracked in wind_down, so
 * that its clean-up code can still run.
 */
#include "scheduler_fixture.h"

namespace tovrel::test {
namespace {

class ThreadTest : public SchedulerTest {};

// A wait of -1 does not end by itself, so the thread stays alive until something ends it. The code
// behind this line is reached only if the wait is broken off.
constexpr const char* kForever = "push -1\nsys.void time_wait 1\n";

TEST_F(ThreadTest, IdsAreSeededAndUniqueOnceTheCounterWraps) {
    int32_t first = next_thread_id(vm);
    // The first id is 1 or a multiple of 65536 up to 16385 * 65536 = 1073807360, which leaves room
    // to count upwards in an int32_t.
    EXPECT_TRUE(first == 1 || (first % 65536 == 0 && first / 65536 < 16386)) << first;
    EXPECT_EQ(next_thread_id(vm), first + 1);

    reset_run_threads(vm);
    create_thread(vm, 1);
    create_thread(vm, 3);
    // The counter is unsigned, so -4 puts it near its upper end. Two more ids come out before it
    // starts again at 1, where ids 1 and 3 are already in use.
    vm.sched.id_counter = static_cast<uint32_t>(-4);
    EXPECT_EQ(next_thread_id(vm), -4);
    EXPECT_EQ(next_thread_id(vm), -3);
    EXPECT_EQ(next_thread_id(vm), 2) << "after -3 the counter starts at 1 and skips used ids";
    create_thread(vm, 4);
    // The counter stands behind 2, and 3 and 4 are both taken, so the next free id is 5.
    EXPECT_EQ(next_thread_id(vm), 5);
}

TEST_F(ThreadTest, CreatedThreadsTakeTheirArgumentsAndRunFromTheNextPass) {
    // The function is pushed last, as argument 1, and the count of 3 includes it. @sum is a * 10 +
    // b, so 57 shows that a took the 5, pushed nearest to the function, and b took the 7.
    start(".function $main@GLOBAL\npush 7\npush 5\n" + push_fn("$add@GLOBAL") +
          "\nsys thread_create 3\nset.pop @id\nload @id\nsys thread_exists 1\nset.pop @exists\n" +
          kForever +
          "ret\n.function $add@GLOBAL\nparams a:int b:int\nload _a\npush 10\nmul\n"
          "load _b\nadd\nset.pop @sum\n" +
          kForever + "ret\n");
    pass();
    EXPECT_EQ(global("@exists"), 1);
    EXPECT_EQ(global("@sum"), INT_MIN) << "not in the pass that created it";
    pass();
    EXPECT_EQ(global("@sum"), 57);
    ASSERT_EQ(vm.threads.size(), 2u);
    EXPECT_EQ(vm.threads[1]->id, global("@id"));
}

TEST_F(ThreadTest, AChildWindsDownThePassAfterItsParent) {
    // The parent starts a child and ends itself after a short wait, while the bystander is started
    // by thread 0 and must not be touched. cleanup.target names the label where a frame continues
    // when its thread winds down.
    start(".function $main@GLOBAL\n" + push_fn("$parent@GLOBAL") +
          "\nsys thread_create 1\nset.pop @parent\n" + push_fn("$bystander@GLOBAL") +
          "\nsys.void thread_create 1\n" + kForever +
          "ret\n"
          ".function $parent@GLOBAL\n" +
          push_fn("$child@GLOBAL") + "\nsys thread_create_child 1\nset.pop @child\npush 3\n" +
          "sys.void time_wait 1\nsys.void thread_end 0\nret\n"
          ".function $child@GLOBAL\ncleanup.target done\n" +
          kForever +
          "ret\ndone:\npush 1\nset.pop @child_cleaned\nret\n"
          ".function $bystander@GLOBAL\n" +
          kForever + "ret\n");
    passes(3);
    ScriptThread* child = find_thread(vm, global("@child"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->wind_down, 0);
    // The number of passes until the parent's wait ends depends on the clock, so the loop runs
    // until the parent is gone, with ten passes as a limit.
    for (int i = 0; i < 10 && find_thread(vm, global("@parent")); ++i) {
        pass();
    }
    EXPECT_EQ(child->wind_down, 2) << "the child's frames now head for their clean-up";
    EXPECT_EQ(global("@child_cleaned"), INT_MIN);
    // This pass runs the clean-up and removes the child, so the child pointer must not be used
    // after it.
    pass();
    EXPECT_EQ(global("@child_cleaned"), 1);
    EXPECT_EQ(find_thread(vm, global("@child")), nullptr);
    EXPECT_EQ(vm.threads.size(), 2u) << "thread 0 and the bystander remain";
}

TEST_F(ThreadTest, EndingThreadZeroWindsEverythingDownAndStartsOver) {
    // Thread 0 simply returns after its wait. That winds down both workers, and each adds 1 to
    // @cleaned on its way out, which gives 2.
    start(".function $main@GLOBAL\n" + push_fn("$worker@GLOBAL") + "\nsys.void thread_create 1\n" +
          push_fn("$worker@GLOBAL") +
          "\nsys.void thread_create 1\npush 2\nsys.void time_wait 1\nret\n"
          ".function $worker@GLOBAL\ncleanup.target done\nloop:\npush 1\nsys.void time_wait 1\n"
          "jmp loop\ndone:\nload @cleaned\npush 1\nadd\nset.pop @cleaned\nret\n");
    EXPECT_EQ(passes(100), kSchedulerStartOver);
    EXPECT_EQ(global("@cleaned"), 2);
    EXPECT_TRUE(vm.threads.empty());
}

TEST_F(ThreadTest, ThreadEndRules) {
    start(".function $main@GLOBAL\npush 0\nsys thread_end 1\nset.pop @r\n" + push_fn("$w@GLOBAL") +
          "\nsys thread_create 1\nset.pop @w\nload @w\nsys.void thread_end 1\npush 1\n"
          "set.pop @after\n" +
          kForever + "ret\n.function $w@GLOBAL\n" + kForever + "ret\n");
    pass();
    // Thread 0 cannot be ended by its id. The call only reports that $system_end() is to be used
    // and gives 0, and the script goes on in the same pass to create $w.
    EXPECT_EQ(reports,
              std::vector<std::string>{"thread(0)の終了には$system_end()を使用してください"});
    EXPECT_EQ(global("@r"), 0);
    EXPECT_EQ(global("@after"), INT_MIN) << "ending another thread yields";
    ScriptThread* w = find_thread(vm, global("@w"));
    ASSERT_NE(w, nullptr);
    // The thread is marked but still listed; the next pass takes it away.
    EXPECT_EQ(w->wind_down, 1);
    pass();
    EXPECT_EQ(global("@after"), 1);
    EXPECT_EQ(find_thread(vm, global("@w")), nullptr) << "without clean-up it goes at once";
}

TEST_F(ThreadTest, AForeverWaitEndsWithTheThreadAndItsCleanUpMayNotWait) {
    // The worker's clean-up waits 100000 before it sets @cleaned, so a 1 there shows that the wait
    // did not hold the clean-up back.
    start(".function $main@GLOBAL\n" + push_fn("$w@GLOBAL") +
          "\nsys thread_create 1\nset.pop @w\npush 5\nsys.void time_wait 1\nload @w\n"
          "sys.void thread_end 1\n" +
          kForever + "ret\n.function $w@GLOBAL\ncleanup.target done\n" + kForever +
          "ret\ndone:\npush 100000\nsys.void time_wait 1\npush 1\nset.pop @cleaned\nret\n");
    passes(20);
    EXPECT_EQ(global("@cleaned"), 1) << "a wait in clean-up code ends at once";
    EXPECT_EQ(find_thread(vm, global("@w")), nullptr);
}

TEST_F(ThreadTest, NestedCleanUpsRunInnermostFirstAndTheRestartPositionRunsLast) {
    // Each stage multiplies @order by 10 and adds its own digit: 1 for the inner clean-up, 2 for
    // the outer, 3 for the restart function. In the right order that gives 1, 12, 123; with the
    // outer frame first it would begin 21.
    start(".function $main@GLOBAL\n" + push_fn("$outer@GLOBAL") +
          "\nsys thread_create 1\nset.pop @t\npush 3\nsys.void time_wait 1\nload @t\n"
          "sys.void thread_end 1\n" +
          kForever +
          "ret\n"
          ".function $outer@GLOBAL\n" +
          push_fn("$again@GLOBAL") + "\nsys.void thread_set_restart 1\ncleanup.target oc\n" +
          "call.void $inner@GLOBAL 0\nret\noc:\nload @order\npush 10\nmul\npush 2\nadd\n"
          "set.pop @order\nret\n"
          ".function $inner@GLOBAL\ncleanup.target ic\n" +
          kForever +
          "ret\nic:\nload @order\npush 10\nmul\npush 1\nadd\nset.pop @order\nret\n"
          ".function $again@GLOBAL\nload _{0}/-1\nset.pop @argc\nload @order\npush 10\nmul\n"
          "push 3\nadd\nset.pop @order\npush 5\nsys.void time_wait 1\nret\n");
    // Cleared before the first pass, so @order builds up from nothing.
    vm.globals.clear();
    ScriptThread* t = nullptr;
    for (int i = 0; i < 20 && global("@order") != 123; ++i) {
        pass();
    }
    EXPECT_EQ(global("@order"), 123);
    // The restart function is entered without arguments.
    EXPECT_EQ(global("@argc"), 0);
    t = find_thread(vm, global("@t"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->wind_down, 4) << "the restarted code waits as running code does";
    // The frames of $outer and $inner are gone; only the restart function is left.
    EXPECT_EQ(t->frames.size(), 1u);
    passes(10);
    EXPECT_EQ(find_thread(vm, global("@t")), nullptr) << "its return ends the thread for good";
}

TEST_F(ThreadTest, EndAllAndRestartWithScriptWindEveryThreadDown) {
    struct Case {
        const char* call;
        KeepChannels keep;
    };
    // The argument chooses what goes on playing: 1 keeps music and sound, -1 keeps music, and no
    // argument keeps nothing, as does a restart with another script.
    for (Case c : {Case{"push 1\nsys.void thread_end_all 1", KeepChannels::MusicAndSound},
                   Case{"push -1\nsys.void thread_end_all 1", KeepChannels::Music},
                   Case{"sys.void thread_end_all 0", KeepChannels::None},
                   Case{"spush \"next\"\nsys.void restart_with_script 1", KeepChannels::None}}) {
        // Set back for each case, so a value left by the case before cannot satisfy the check.
        vm.sched.keep_channels = KeepChannels::None;
        start(".function $main@GLOBAL\n" + push_fn("$w@GLOBAL") + "\nsys.void thread_create 1\n" +
              "push 2\nsys.void time_wait 1\n" + c.call + "\npush 1\nset.pop @went_on\nret\n" +
              ".function $w@GLOBAL\n" + kForever + "ret\n");
        vm.globals.clear();
        EXPECT_EQ(passes(10), kSchedulerStartOver) << c.call;
        // The line after the call must not run, since the calling thread winds down like the
        // others.
        EXPECT_EQ(global("@went_on"), INT_MIN) << c.call;
        EXPECT_EQ(vm.sched.keep_channels, c.keep) << c.call;
    }
    // The script name is still there after the start-over; the last case set it.
    EXPECT_EQ(vm.sched.next_start_script, "next");
}

TEST_F(ThreadTest, JumpFileStartsTheThreadOverInTheFile) {
    load("other", ".entry $enter@GLOBAL\n.function $enter@GLOBAL\nparams a:int\nload _{0}/-1\n"
                  "set.pop @argc\nload _a\nset.pop @a\n" +
                      std::string(kForever) + "ret\n");
    // The 1, 2 and 3 are left on the stack on purpose: the jump must throw them away. Only the 7
    // goes along as an argument, with the file name above it as argument 1 of the call.
    start(".function $main@GLOBAL\n" + push_fn("$h@GLOBAL") +
          "\nspush \"ev\"\nsys.void event_add 2\npush 1\npush 2\npush 3\npush 7\nspush \"other\"\n"
          "sys jump_file 2\npush 1\nset.pop @went_on\nret\n.function $h@GLOBAL\nret\n");
    pass();
    ScriptThread& t = *vm.threads[0];
    EXPECT_TRUE(vm.sched.handlers.empty()) << "the thread's handlers went with the reset";
    ASSERT_EQ(t.frames.size(), 1u);
    EXPECT_EQ(t.frames[0].stack_top, 2u) << "only the argument and its count";
    EXPECT_EQ(global("@a"), INT_MIN) << "the thread yields once";
    pass();
    EXPECT_EQ(global("@a"), 7);
    // The file name is used up by the jump and is not counted among the entry function's
    // arguments.
    EXPECT_EQ(global("@argc"), 1);
    EXPECT_EQ(global("@went_on"), INT_MIN);
}

TEST_F(ThreadTest, JumpFunctionContinuesAtTheFunction) {
    start(".function $main@GLOBAL\npush 4\n" + push_fn("$next@GLOBAL") +
          "\nsys.void jump_function 2\npush 1\nset.pop @went_on\nret\n"
          ".function $next@GLOBAL\nparams n:int\nload _n\nset.pop @n\n" +
          kForever + "ret\n");
    passes(2);
    EXPECT_EQ(global("@n"), 4);
    EXPECT_EQ(global("@went_on"), INT_MIN);
    // The jump replaces the running frame instead of adding one, so there is nothing to return to
    // and the lines after the call do not run.
    EXPECT_EQ(vm.threads[0]->frames.size(), 1u);
}

TEST_F(ThreadTest, FileCallsReturnTheCalleesValueInBothForms) {
    // The entry function adds 1 and $twice doubles, so an argument of 5 gives 6 or 10 and the
    // result tells which of them ran.
    load("lib", ".entry $entry@LIB\n.function $entry@LIB\nparams n:int\nload _n\npush 1\nadd\nret\n"
                ".function $twice@LIB\nparams n:int\nload _n\npush 2\nmul\nret\n");
    struct Case {
        std::string body;
        int32_t expected;
    };
    const Case cases[] = {
        {"push 5\nspush \"lib\"\nsys load_library 2", 6},
        {"push 5\nspush \"LIB.tvo\"\nsys call 2", 6},
        {"push 5\n" + push_fn("$twice@LIB") + "\nspush \"lib\"\nsys call_file_function 3", 10},
        {"push 5\nspush \"$twice@LIB\"\nspush \"lib\"\nsys call_file_function_named 3", 10},
    };
    for (const Case& c : cases) {
        // The 99 lies below the arguments. Adding gives 99 + 6 = 105 only if the call took away
        // exactly its own arguments and left one value.
        EXPECT_EQ(eval("push 99\n" + c.body + "\nadd").i, 99 + c.expected) << c.body;
        std::string statement = c.body;
        // The last "sys " is the call itself, so this turns the expression form into the statement
        // form, which must leave just the 99.
        statement.replace(statement.rfind("sys "), 4, "sys.void ");
        Seen r = eval("push 99\n" + statement);
        EXPECT_EQ(r.i, 99) << statement;
        EXPECT_EQ(stack_top(thread0()), thread0().frames[0].local_base + 1) << statement;
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ThreadTest, AFileWithoutEntryIsReportedAndTheCallGivesZero) {
    load("noentry", ".function $x@GLOBAL\nret\n");
    // The file loads, but it has no .entry line to say where to begin. The expression form still
    // leaves a value, 0, so the stack stays balanced.
    EXPECT_EQ(eval("push 3\nspush \"noentry\"\nsys load_library 2").i, 0);
    EXPECT_EQ(reports, std::vector<std::string>{"[noentry]実行関数が設定されていません。"});
}

} // namespace
} // namespace tovrel::test
