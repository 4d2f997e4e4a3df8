/*
 * Checks the state a script thread carries between calls: its stack and frames, the read marks of
 * loaded scripts and the already-read flag. Scripts run on thread 0, and the tests then look into
 * the thread and the VM directly. Several cases change something while it is in use, such as a
 * start with arguments from the thread's own stack or a reload of the running script.
 */
#include "vm_fixture.h"

namespace tovrel::test {
namespace {

class ThreadStateTest : public VmTest {
  public:
    // The same code with another number of read marks.
    static std::string story(int marks) {
        return ".readmarks " + std::to_string(marks) +
               "\n.function $s@GLOBAL\nline 1\nsys.void string_left 0\nline 2\npush 1\nret\n";
    }
    // Two writes in quick succession can carry the same time stamp, so the time is moved as well
    // to make the file count as changed.
    void rewrite_story() {
        write_script("story", story(64));
        shift_write_time(dir / "scenario/story.tvo", 5);
    }
};

TEST_F(ThreadStateTest, StartTakesManyArgumentsAndArgumentsFromItsOwnStack) {
    // Index -1 from the first local gives the number of arguments, here 300, and with a single
    // argument index -2 gives the argument itself.
    load("args", ".function $count@GLOBAL\nload _{0}/-1\nret\n.function $first@GLOBAL\n"
                 "load _{0}:str/-2\nret\n");
    std::vector<Value> many(300, int_value(1));
    EXPECT_EQ(run("$count@GLOBAL", many).i, 300);

    Value own = string_value(new_string("mine"));
    EXPECT_EQ(run("$first@GLOBAL", {own}).text, "mine");
    release(own);
    // The string now lives only on the thread's stack; start again with it.
    Value& on_stack = thread0().stack[0];
    ASSERT_EQ(on_stack.kind, ValueKind::String);
    // This copies the value without adding a reference. The new start must secure its arguments
    // before it clears the old stack, or the string would be gone.
    std::vector<Value> again = {on_stack};
    EXPECT_EQ(run("$first@GLOBAL", again).text, "mine");
}

TEST_F(ThreadStateTest, ReloadWithAnotherMarkCountWhileAFrameRuns) {
    // string_left stands in for a call that reloads the running script.
    static ThreadStateTest* self = nullptr;
    // The handler captures nothing, so it reaches the fixture through this static pointer.
    self = this;
    register_syscall(vm.syscalls, "string_left", [](const SyscallArgs& call) {
        self->rewrite_story();
        load_script_object(call.vm, "story");
        call.push_int(0);
        return SyscallResult::Done;
    });
    load("story", story(8));
    run("$s@GLOBAL");
    ASSERT_EQ(vm.read_marks.size(), 1u);
    EXPECT_EQ(vm.read_marks[0]->count, 64u);
    EXPECT_EQ(vm.read_marks[0]->bitmap[0], 0x04) << "line 2 marked in the new record";
}

TEST_F(ThreadStateTest, MarksOnlyOnThreadZeroAndTheFlagAtDepthZero) {
    load("plain", ".function $inner@GLOBAL\nline 4\nret\n.function $outer@GLOBAL\n"
                  "call.void $inner@GLOBAL 0\nret\n");
    vm.already_read = true;
    run("$outer@GLOBAL");
    EXPECT_TRUE(vm.already_read) << "a file without marks below depth 0 leaves the flag";

    load("marked", ".readmarks 8\n.function $m@GLOBAL\nline 5\nret\n");
    thread0().id = 3;
    run("$m@GLOBAL");
    EXPECT_EQ(vm.read_marks[0]->bitmap[0], 0) << "other threads leave the marks alone";

    thread0().id = 0;
    vm.force_read_script = "MARKED.TVO";
    run("$m@GLOBAL");
    EXPECT_TRUE(vm.already_read) << "the first read of line 5, forced";
}

TEST_F(ThreadStateTest, CompoundAssignmentToANewVariableStartsFromItsDefault) {
    EXPECT_EQ(eval("spush \"x\"\nsaddset.pop @fresh\nload @fresh:str").text, "x");
    EXPECT_EQ(eval("fpush 1.5\nfaddset.pop @ffresh\nload @ffresh:float").f, 1.5f);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ThreadStateTest, StatementCallDropsEverythingTheCalleeLeft) {
    load("many", ".function $many@GLOBAL\npush 1\npush 2\npush 3\nret\n");
    Seen r = eval("push 9\ncall.void $many@GLOBAL 0");
    // The callee leaves 1, 2 and 3 on the stack; all three go and the caller's 9 is on top again.
    EXPECT_EQ(r.i, 9);
    EXPECT_EQ(stack_top(thread0()), thread0().frames[0].local_base + 1);
    EXPECT_EQ(eval("call $many@GLOBAL 0").i, 3) << "the expression form keeps the top";
}

} // namespace
} // namespace tovrel::test
