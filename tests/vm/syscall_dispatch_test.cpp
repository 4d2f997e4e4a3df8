#include "vm/syscall_catalogue.h"
#include "vm_fixture.h"

namespace tovrel::test {
namespace {

class DispatchTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        // "string_len" stands in for any call: it pushes the sum of its integer arguments.
        register_syscall(vm.syscalls, "string_len", [](const SyscallArgs& call) {
            int32_t sum = 0;
            for (int k = 1; k <= call.count; ++k) {
                // Argument 1 counts once and the others ten times, so the order shows in the
                // result: push 2, push 1 gives 1 + 2 * 10 = 21, and the reverse order would give
                // 12.
                sum += int_operand(call.arg(k)) * (k == 1 ? 1 : 10);
            }
            call.push_int(sum);
            return SyscallResult::Done;
        });
        register_syscall(vm.syscalls, "time_wait", [](const SyscallArgs& call) {
            // The count outlives a single test. The waiting test uses two turns and leaves it
            // even, so the call-site test still meets an odd, waiting turn first.
            static int turns = 0;
            if (++turns % 2 == 1) {
                return SyscallResult::Wait;
            }
            call.push_int(7);
            return SyscallResult::Done;
        });
    }
};

TEST_F(DispatchTest, ArgumentOneIsOnTopAndFormsBalanceTheStack) {
    EXPECT_EQ(eval("push 2\npush 1\nsys string_len 2").i, 21);
    ScriptThread& t = thread0();
    Seen kept = eval("push 5\nspush \"x\"\npush 2\npush 1\nsys.void string_len 3");
    EXPECT_EQ(kept.i, 5) << "the statement form drops the result and the arguments";
    EXPECT_EQ(stack_top(t), t.frames[0].local_base + 1);
}

TEST_F(DispatchTest, WaitingCallRunsAgainOnTheNextTurn) {
    load("wait", ".function $w@GLOBAL\npush 1\nsys time_wait 1\nret\n");
    run("$w@GLOBAL");
    EXPECT_EQ(last_yield, Yield::Waiting);
    ScriptThread& t = thread0();
    EXPECT_EQ(stack_top(t), t.frames[0].local_base + 1) << "the argument is still there";
    EXPECT_EQ(run_thread(vm, t), Yield::Yielded);
    EXPECT_EQ(top_of(t).i, 7);
    EXPECT_EQ(stack_top(t), t.frames[0].local_base + 1);
}

TEST_F(DispatchTest, UnknownHashIsReportedAndGivesZero) {
    Seen r = eval("push 9\nspush \"a\"\nsys {0x12345678} 2");
    EXPECT_EQ(r.kind, ValueKind::Int);
    EXPECT_EQ(r.i, 0);
    EXPECT_EQ(reports, std::vector<std::string>{"組み込み関数[12345678]は定義されていません"});
}

TEST_F(DispatchTest, ACallSiteKeepsItsHandlerUntilTheCodeOrTheNameChanges) {
    ScriptObject* site = load("site", ".function $f@GLOBAL\npush 2\npush 1\n"
                                      "sys string_len 2\nret\n");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run("$f@GLOBAL").i, 21);
    }
    // A name registered again takes its old place: the site finds the new handler.
    register_syscall(vm.syscalls, "string_len", [](const SyscallArgs& call) {
        call.push_int(-5);
        return SyscallResult::Done;
    });
    EXPECT_EQ(run("$f@GLOBAL").i, -5);
    // New code with another call at the same offset: the site resolves its own name.
    ScriptObject* other = load("other", ".function $g@GLOBAL\npush 2\npush 1\n"
                                        "sys time_wait 2\nret\n");
    // The pushes match the old code, so the new call sits at the same offset. A handler remembered
    // by offset alone would still push -5 instead of waiting.
    site->set_code(other->code());
    run("$f@GLOBAL");
    EXPECT_EQ(last_yield, Yield::Waiting) << "time_wait's first turn waits";
    EXPECT_EQ(reports.size(), 0u);
}

TEST_F(DispatchTest, RegisteredNamesAreCatalogued) {
    // Equal sizes, together with the hash check below, mean no two hashes share a slot, so the
    // loop reaches each entry.
    EXPECT_EQ(vm.syscalls.index.size(), vm.syscalls.entries.size());
    for (const auto& [hash, slot] : vm.syscalls.index) {
        const SyscallEntry& entry = vm.syscalls.entries.at(slot);
        EXPECT_TRUE(is_catalogued_syscall(entry.name)) << entry.name;
        EXPECT_EQ(syscall_hash(entry.name), hash);
    }
}

} // namespace
} // namespace tovrel::test
