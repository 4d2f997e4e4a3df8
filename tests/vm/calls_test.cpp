/*
 * Checks script function calls: how arguments and results pass over the stack, how a call finds
 * its target and how deep calls may nest. The fixture loads a small library; tests then run a
 * fragment through eval or a named function through run, and look at the top value, the collected
 * reports and the stack height. The two tests of fatal errors build a separate Vm whose message
 * boxes write to stderr, because the expected text is matched there after the process exits.
 */
#include "vm_fixture.h"

namespace tovrel::test {
namespace {

class CallsTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        load("lib", R"(
.function $add@GLOBAL
    params a:int b:int
    load _a
    load _b
    add
    ret
.function $fib@GLOBAL
    params n:int
    load _n
    push 2
    lt
    jf recurse
    load _n
    ret
recurse:
    load _n
    push 1
    sub
    call $fib@GLOBAL 1
    load _n
    push 2
    sub
    call $fib@GLOBAL 1
    add
    ret
.function $nothing@GLOBAL
    locals s:str i:int
    push 5
    set.pop _i
    ret
)");
    }
};

TEST_F(CallsTest, ExpressionAndStatementForms) {
    EXPECT_EQ(eval("push 2\npush 40\ncall $add@GLOBAL 2").i, 42);
    ScriptThread& t = thread0();
    Seen dropped = eval("push 7\npush 1\npush 2\ncall.void $add@GLOBAL 2");
    EXPECT_EQ(dropped.i, 7) << "the statement form leaves nothing";
    // Only the 7 is left above the locals: both arguments and the sum are gone.
    EXPECT_EQ(stack_top(t), t.frames[0].local_base + 1);
    EXPECT_EQ(eval("push 10\ncall $fib@GLOBAL 1").i, 55);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CallsTest, FunctionWithoutResultReturnsItsTopLocal) {
    // The function ends with an empty operand stack, so ret takes the value just below it, which
    // is i, the last local declared.
    EXPECT_EQ(eval("call $nothing@GLOBAL 0").i, 5);
}

TEST_F(CallsTest, MissingArgumentsRunWithDefaults) {
    // 0 and not 5: the argument that was passed is dropped as well, and both parameters keep their
    // defaults.
    EXPECT_EQ(eval("push 5\ncall $add@GLOBAL 1").i, 0);
    EXPECT_EQ(reports, std::vector<std::string>{"関数のパラメータが不足しています。"});
    reports.clear();
    // The value pushed last is the first parameter, so 1 goes to a and "x" to b. The mismatched b
    // counts as 0 in the sum, which gives 1.
    EXPECT_EQ(eval("spush \"x\"\npush 1\ncall $add@GLOBAL 2").i, 1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "関数のパラメータが(2個中、2番目)間違っています。");
    // Twelve bytes are the first four characters, at three UTF-8 bytes each.
    EXPECT_EQ(reports[1].substr(0, 12), "発見した") << "then _b is read as an integer";
}

TEST_F(CallsTest, CallSiteCacheResolvesOnce) {
    load("caller", ".function $twice@GLOBAL\npush 1\npush 1\ncall $add@GLOBAL 2\nret\n");
    EXPECT_EQ(run("$twice@GLOBAL").i, 2);
    // $twice holds a single call instruction, so the first run makes one entry and the second must
    // not add another.
    EXPECT_EQ(vm.resolved_calls.size(), 1u);
    EXPECT_EQ(run("$twice@GLOBAL").i, 2);
    EXPECT_EQ(vm.resolved_calls.size(), 1u);
}

TEST_F(CallsTest, LookupPrefersTheCallersFileThenTheNewest) {
    load("first",
         ".function $who@GLOBAL\npush 1\nret\n.function $ask1@GLOBAL\ncall $who@GLOBAL 0\nret\n");
    load("second",
         ".function $who@GLOBAL\npush 2\nret\n.function $ask2@GLOBAL\ncall $who@GLOBAL 0\nret\n");
    load("third", ".function $ask3@GLOBAL\ncall $who@GLOBAL 0\nret\n");
    // "second" is newer by now, yet $ask1 still gets the $who of its own file. Only $ask3, whose
    // file has none, falls back on load order.
    EXPECT_EQ(run("$ask1@GLOBAL").i, 1);
    EXPECT_EQ(run("$ask2@GLOBAL").i, 2);
    EXPECT_EQ(run("$ask3@GLOBAL").i, 2) << "the most recently loaded file";
}

using CallsDeathTest = CallsTest;

TEST_F(CallsDeathTest, RecursionStopsAtTheFrameLimit) {
    load("deep", ".function $rec@GLOBAL\ncall $rec@GLOBAL 0\nret\n");
    HeadlessPlatform logging(stderr);
    MessageBoxes b(logging);
    Vm deep(storage, b);
    // The block runs in a child process, so the exit ends that child and not the test run. The new
    // Vm has no threads, hence the one made by hand.
    EXPECT_EXIT(
        {
            load_script_object(deep, "deep");
            deep.threads.push_back(std::make_unique<ScriptThread>());
            start_thread_at(*deep.threads[0], find_function(deep, name_hash("$rec@GLOBAL")), {});
            run_thread(deep, *deep.threads[0]);
        },
        ::testing::ExitedWithCode(255), "box error .*スタックオーバーフロー : ネストが深すぎます");
}

TEST_F(CallsDeathTest, MissingFunctionIsReportedAndNeverContinues) {
    HeadlessPlatform logging(stderr);
    MessageBoxes b(logging);
    Vm lonely(storage, b);
    EXPECT_EXIT(require_function(lonely, 0x12345678), ::testing::ExitedWithCode(255),
                "box retry .*関数 \\[12345678\\] がメモリ上に発見できませんでした");
}

TEST_F(CallsTest, FrameLimitAllowsTwoHundredFiftySixFrames) {
    // 255 nested calls below frame 0 fit; the counter proves every level ran.
    load("levels", R"(
.function $down@GLOBAL
    params n:int
    load _n
    jf bottom
    load _n
    push 1
    sub
    call $down@GLOBAL 1
    push 1
    add
    ret
bottom:
    push 0
    ret
)");
    // The calls for n = 254 down to 0 make 255 frames above frame 0, and each except the last adds
    // 1, which gives 254.
    EXPECT_EQ(eval("push 254\ncall $down@GLOBAL 1").i, 254);
}

} // namespace
} // namespace tovrel::test
