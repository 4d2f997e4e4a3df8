#include "vm_fixture.h"

#include <cstring>
#include <random>

namespace tovrel::test {
namespace {

class MalformedTest : public VmTest {
  protected:
    // Runs raw code as the only function of an object made in memory.
    Seen run_code(const std::vector<uint8_t>& code, uint64_t budget = 100'000) {
        vm.objects.clear();
        vm.resolved_calls.clear();
        auto object = std::make_unique<ScriptObject>();
        object->name = "RAW.TVO";
        object->functions.push_back({name_hash("$raw@GLOBAL"), 0});
        object->set_code(code);
        vm.objects.push_back(std::move(object));
        return run("$raw@GLOBAL", {}, budget);
    }
};

TEST_F(MalformedTest, BrokenStreamsEndTheThreadWithAReport) {
    struct Case {
        const char* label;
        std::vector<uint8_t> code;
        const char* message;
    };
    const Case cases[] = {
        {"truncated operand", {0x00, 0x08, 0x01}, "a truncated instruction"},
        {"half an opcode", {0x00}, "a truncated instruction"},
        {"no return", {0x00, 0x08, 1, 0, 0, 0}, "the code ends without a return"},
        {"jump far ahead", {0x2C, 0x08, 0xE8, 0x03, 0, 0}, "a jump leads outside the code"},
        {"jump before the start",
         {0x2C, 0x08, 0xF0, 0xFF, 0xFF, 0xFF},
         "a jump leads outside the code"},
        {"stack underflow", {0x18, 0x01}, "the stack holds fewer values"},
        {"string longer than the code", {0x01, 0x08, 0x10, 0x00, 'a', 0}, "a truncated string"},
        {"local outside the frame",
         {0x02, 0x08, 0x60, 0, 0, 0, 0, 0, 0x40, 0},
         "outside the frame"},
        {"empty jump table", {0x00, 0x08, 0, 0, 0, 0, 0x50, 0x08, 0, 0}, "a jump table"},
        {"parameter list cut", {0x36, 0x08, 0x05, 0x00, 0}, "a truncated parameter list"},
        {"element without subscripts",
         {0x37, 0x08, 0x20, 0, 1, 2, 3, 4, 0, 0},
         "without its subscripts"},
    };
    for (const Case& c : cases) {
        reports.clear();
        run_code(c.code);
        EXPECT_TRUE(thread0().ended) << c.label;
        ASSERT_EQ(reports.size(), 1u) << c.label;
        EXPECT_NE(reports[0].find("malformed code"), std::string::npos) << c.label;
        EXPECT_NE(reports[0].find(c.message), std::string::npos) << c.label << ": " << reports[0];
    }
}

TEST_F(MalformedTest, UnknownOpcodeIsReportedAndSkipped) {
    Seen r = run_code({0x99, 0x09, 0x00, 0x08, 3, 0, 0, 0, 0x2B, 0x08});
    EXPECT_EQ(r.i, 3);
    EXPECT_EQ(reports, std::vector<std::string>{"コード[0999]は定義されていません"});
}

TEST_F(MalformedTest, NumberOperationOnStringElementsIsRefused) {
    // eset stores a number; its flags claim string elements.
    Seen r = eval("push 2\nsys string_array_create 1\nsaset.pop @a:str[]\n"
                  "push 5\npush 0\neset.pop @a:str[1]\npush 0\neload @a:str[1]");
    EXPECT_EQ(r.kind, ValueKind::String);
    EXPECT_EQ(r.length, 1) << "the element keeps its empty string";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].substr(0, 12), "発見した");
}

TEST_F(MalformedTest, EndlessLoopStopsAtTheBudget) {
    run_code({0x2C, 0x08, 0xFA, 0xFF, 0xFF, 0xFF}, 1000);
    EXPECT_EQ(last_yield, Yield::Budget);
    EXPECT_FALSE(thread0().ended);
}

TEST_F(MalformedTest, RecursionWithoutLoopsStopsAtTheBudget) {
    // 2^40 calls and never a backward jump: the calls themselves are counted.
    load("tree", ".function $tree@GLOBAL\nparams n:int\nload _n\npush 0\nle\njf deeper\n"
                 "push 0\nret\ndeeper:\nload _n\npush 1\nsub\ncall $tree@GLOBAL 1\npop\n"
                 "load _n\npush 1\nsub\ncall $tree@GLOBAL 1\nret\n");
    run("$tree@GLOBAL", {int_value(40)}, 1000);
    EXPECT_EQ(last_yield, Yield::Budget);
    EXPECT_FALSE(thread0().ended);
}

TEST_F(MalformedTest, RandomCodeNeverEscapes) {
    std::mt19937 rng(2024);
    // Opcodes are drawn mostly from the real set so that operands get exercised.
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> code(rng() % 96);
        for (size_t i = 0; i < code.size(); ++i) {
            code[i] = static_cast<uint8_t>(rng());
            if (i % 2 == 1 && rng() % 2 == 0) {
                code[i] = static_cast<uint8_t>(0x08 | (rng() % 2));
            }
        }
        // Script calls reach the function itself (a call to a function nobody
        // defines would ask the player forever); the budget keeps recursion below
        // the frame limit.
        uint32_t self_hash = name_hash("$raw@GLOBAL");
        for (size_t i = 0; i + 6 <= code.size(); ++i) {
            if (code[i + 1] == 0x08 && (code[i] == 0x0F || code[i] == 0x10)) {
                std::memcpy(code.data() + i + 2, &self_hash, 4);
            }
        }
        run_code(code, 150);
        // Every slot at or above the top holds a released integer.
        ScriptThread& t = thread0();
        uint32_t top = stack_top(t);
        for (size_t k = top; k < t.stack.size(); ++k) {
            ASSERT_EQ(t.stack[k].kind, ValueKind::Int) << "round " << round << " slot " << k;
        }
        ASSERT_LE(t.frames.size(), kMaxFrames);
        vm.threads.clear();
    }
}

} // namespace
} // namespace tovrel::test
