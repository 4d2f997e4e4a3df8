// One unbounded turn and turns cut short by any instruction budget reach the
// same results, and faults far from the end of the code are found as near it.
#include "asm/code_bytes.h"
#include "vm_fixture.h"

namespace tovrel::test {
namespace {

constexpr const char* kPrograms = R"(
.function $compares@GLOBAL
    locals i:int s:int
up:                             ; s += i for i below 10
    load _i
    addset.pop _s
    load ++_i
    push 10
    lt
    jt up
down:                           ; then s += 100 * i while i counts down to 3
    load _i--
    push 100
    mul
    addset.pop _s
    load _i
    push 3
    gt
    jt down
    load _i
    push 3
    eq
    jf wrong
    load _i
    push 3
    ne
    jt wrong
    load _i
    push 2
    le
    jt wrong
    load _i
    push 3
    ge                          ; -1 when it holds
    jf wrong
    load _s
    ret
wrong:
    push -1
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

.function $counted@GLOBAL
    locals i:int s:int
    push -5
    set.pop _i
step:
    load _i
    addset.pop _s
    load ++_i
    push 100
    lt
    jt step
    load _s
    ret

.function $fib12@GLOBAL
    push 12
    call $fib@GLOBAL 1
    ret

.function $strings@GLOBAL
    locals a:str c:str i:int
    spush "ab"
    sset.pop _a
again:
    load _c:str
    load _a:str
    sadd
    sset.pop _c
    push 1
    addset.pop @count
    load ++_i
    push 5
    lt
    jt again
    load _c:str
    ret

.function $overlap@GLOBAL
    locals i:int
    push 0
    jmp into                    ; enters the loop's fused compare at its constant
loop:
    load ++_i
into:
    push 3
    lt
    jt loop
    load _i
    ret

.function $reuse@GLOBAL
    locals a:str b:str c:str d:str
    spush "abcdef"
    sset.pop _a
    spush "gh"
    sset.pop _b
    load _a:str
    load _b:str
    sadd
    sset.pop _c                 ; c = "abcdefgh"
    load _c:str
    sset.pop _d                 ; d shares that string
    load _b:str
    load _b:str
    sadd
    sset.pop _c                 ; "ghgh" may not overwrite what d holds
    load _b:str
    load _a:str
    sadd
    sset.pop _c                 ; "ghabcdef" is longer than c's string
    load _b:str
    load _b:str
    sadd
    sset.pop _c                 ; "ghgh" fits into it
    load _d:str
    load _c:str
    sadd
    ret
)";

class InterpreterLoopTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        load("programs", kPrograms);
    }
    // Runs the function to its end in turns of at most budget instructions
    // (0: one turn without a limit).
    Seen run_in_turns(const std::string& function, uint64_t budget) {
        ScriptThread& t = thread0();
        start_thread_at(t, require_function(vm, name_hash(function)), {});
        for (int turn = 0; turn < 100'000 && !t.ended; ++turn) {
            last_yield = run_thread(vm, t, budget);
        }
        EXPECT_TRUE(t.ended) << function << " budget " << budget;
        return top_of(t);
    }
};

TEST_F(InterpreterLoopTest, EveryBudgetGivesTheUnboundedResult) {
    struct Case {
        const char* function;
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {"$compares@GLOBAL", 45 + 100 * (10 + 9 + 8 + 7 + 6 + 5 + 4), ""},
        {"$fib12@GLOBAL", 144, ""},
        {"$counted@GLOBAL", 4950 - 15, ""},
        {"$strings@GLOBAL", 0, "ababababab"},
        {"$reuse@GLOBAL", 0, "abcdefghghgh"},
        {"$overlap@GLOBAL", 3, ""},
    };
    for (const Case& c : cases) {
        for (uint64_t budget : {0, 1, 2, 3, 4, 5, 7, 11, 1000}) {
            Seen r = run_in_turns(c.function, budget);
            if (*c.text) {
                EXPECT_EQ(r.kind, ValueKind::String) << c.function << " budget " << budget;
                EXPECT_EQ(r.text, c.text) << c.function << " budget " << budget;
            } else {
                EXPECT_EQ(r.kind, ValueKind::Int) << c.function << " budget " << budget;
                EXPECT_EQ(r.i, c.result) << c.function << " budget " << budget;
            }
        }
    }
    EXPECT_EQ(reports.size(), 0u);
}

TEST_F(InterpreterLoopTest, FaultsAwayFromTheEndOfTheCode) {
    // Each broken instruction follows two pushes (the frame holds its argument
    // count too), with enough code after it that its operands need no check of
    // their own.
    auto padded = [](CodeBytes broken) {
        CodeBytes code;
        code.op(0x800).i32(1).op(0x800).i32(2).op(0x191);
        for (uint8_t b : broken.get()) {
            code.u8(b);
        }
        for (int k = 0; k < 8; ++k) {
            code.op(0x191);
        }
        return code.op(0x82B).get();
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> code;
        const char* message;
    };
    const Case cases[] = {
        {"jump far ahead", padded(CodeBytes().op(0x82C).i32(1000)), "a jump leads outside"},
        {"jump before the start", padded(CodeBytes().op(0x82C).i32(-100)), "a jump leads outside"},
        {"compare, then a jump outside", padded(CodeBytes().op(0x140).op(0x82D).i32(1000)),
         "a jump leads outside"},
        {"stack underflow", padded(CodeBytes().op(0x82F).op(0x82F).op(0x82F).op(0x82F)),
         "fewer values"},
        {"local outside the frame", padded(CodeBytes().op(0x802).var(0x60, 0, 0x40)),
         "outside the frame"},
    };
    for (const Case& c : cases) {
        for (uint64_t budget : {0, 100}) {
            reports.clear();
            vm.objects.clear();
            vm.resolved_calls.clear();
            auto object = std::make_unique<ScriptObject>();
            object->name = "RAW.TVO";
            object->functions.push_back({name_hash("$raw@GLOBAL"), 0});
            object->set_code(c.code);
            vm.objects.push_back(std::move(object));
            run("$raw@GLOBAL", {}, budget);
            EXPECT_TRUE(thread0().ended) << c.label;
            ASSERT_EQ(reports.size(), 1u) << c.label;
            EXPECT_NE(reports[0].find(c.message), std::string::npos)
                << c.label << ": " << reports[0];
        }
    }
}

TEST_F(InterpreterLoopTest, FunctionsPastTheCodeEndTheThread) {
    // $raw calls $far, whose offset in a damaged function table lies past the
    // code; the second run finds the call site's cache already filled.
    std::vector<uint8_t> code =
        CodeBytes().op(0x80F).u32(name_hash("$far@GLOBAL")).u32(0).u16(0).op(0x82B).get();
    vm.objects.clear();
    vm.resolved_calls.clear();
    auto object = std::make_unique<ScriptObject>();
    object->name = "RAW.TVO";
    object->functions.push_back({name_hash("$raw@GLOBAL"), 0});
    object->functions.push_back({name_hash("$far@GLOBAL"), 0x7000000});
    object->set_code(code);
    vm.objects.push_back(std::move(object));
    for (uint64_t budget : {0, 100, 100}) {
        reports.clear();
        run("$raw@GLOBAL", {}, budget);
        EXPECT_TRUE(thread0().ended);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("a truncated instruction"), std::string::npos) << reports[0];
    }
    EXPECT_EQ(vm.resolved_calls.size(), 1u);
}

TEST_F(InterpreterLoopTest, NewCodeOfTheSameSizeRunsAsWritten) {
    // What the loop learnt of the first code must not carry over to the second.
    auto code_returning = [](uint16_t op) {
        return CodeBytes().op(0x800).u32(7).op(0x800).u32(2).op(op).op(0x82B).get();
    };
    vm.objects.clear();
    auto object = std::make_unique<ScriptObject>();
    object->name = "RAW.TVO";
    object->functions.push_back({name_hash("$raw@GLOBAL"), 0});
    ScriptObject& raw = *object;
    vm.objects.push_back(std::move(object));
    raw.set_code(code_returning(0x120)); // sub
    EXPECT_EQ(run("$raw@GLOBAL").i, 5);
    raw.set_code(code_returning(0x100)); // mul
    EXPECT_EQ(run("$raw@GLOBAL").i, 14);
}

} // namespace
} // namespace tovrel::test
