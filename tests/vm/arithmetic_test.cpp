/*
 * Runs short assembly bodies through eval and checks the value each leaves, by kind, number or
 * text. The tables pair a body with its result, and the body or value is printed on failure to
 * find the row. Many rows fix edge cases that C++ leaves undefined or scripts may rely on, so an
 * unexpected number here is the required behaviour.
 */
#include "vm_fixture.h"

#include <climits>

namespace tovrel::test {
namespace {

struct IntCase {
    const char* body;
    int32_t expected;
};

class ArithmeticTest : public VmTest {};

TEST_F(ArithmeticTest, IntegerResults) {
    // Division cuts toward zero, a remainder takes the sign of the dividend, and overflow wraps. A
    // shift uses the low five bits of its count: 33 acts as 1, so -8 becomes -4, and 35 as 3, so 1
    // becomes 8. True is -1 for ge, flt and fge but 1 for the other comparisons. String comparison
    // ignores the case of Latin letters.
    const IntCase cases[] = {
        {"push 6\npush 7\nmul", 42},
        {"push 7\npush 0\ndiv", 70000},
        {"push 7\npush -2\ndiv", -3},
        {"push -2147483648\npush -1\ndiv", INT_MIN},
        {"push 7\npush 0\nmod", 0},
        {"push -7\npush 2\nmod", -1},
        {"push -2147483648\npush -1\nmod", 0},
        {"push 2147483647\npush 1\nadd", INT_MIN},
        {"push 5\npush 9\nsub", -4},
        {"push -8\npush 33\nshr", -4},
        {"push 1\npush 35\nshl", 8},
        {"push 1\npush 2\nlt", 1},
        {"push 2\npush 1\nlt", 0},
        {"push 2\npush 2\nle", 1},
        {"push 2\npush 1\nge", -1},
        {"push 1\npush 2\nge", 0},
        {"push 3\npush 2\ngt", 1},
        {"push 3\npush 3\neq", 1},
        {"push 3\npush 4\nne", 1},
        {"fpush 1\nfpush 2\nflt", -1},
        {"fpush 2\nfpush 1\nfge", -1},
        {"fpush 1\nfpush 1\nfle", 1},
        {"fpush 2\nfpush 1\nfgt", 1},
        {"push 2\nfpush 2\nfeq", 1},
        {"push 12\npush 10\nxor", 6},
        {"push 12\npush 10\nand", 8},
        {"push 12\npush 10\nor", 14},
        {"push 2\npush 0\nland", 0},
        {"push 2\npush -1\nland", 1},
        {"push 0\npush 3\nlor", 1},
        {"push 0\nlnot", 1},
        {"push 5\nlnot", 0},
        {"push 5\nnot", -6},
        {"push 5\nneg", -5},
        {"push -2147483648\nneg", INT_MIN},
        {"fpush -2.7\ntoint", -2},
        {"fpush 3.9\ntoint", 3},
        {"fpush raw:0x7FC00000\ntoint", INT_MIN},
        {"fpush 1e20\ntoint", INT_MIN},
        {"spush \"Kana\"\nspush \"KANA\"\nseq", 1},
        {"spush \"abc\"\nspush \"abd\"\nslt", 1},
        {"spush \"abd\"\nspush \"ABC\"\nsge", 1},
        {"spush \"b\"\nspush \"a\"\nsle", 0},
        {"spush \"ソ\"\nspush \"ソ\"\nseq", 1},
        {"spush \"ソ\"\nspush \"ゾ\"\nsne", 1},
        {"push 1\nnop\nnop2\nnop3", 1},
    };
    for (const IntCase& c : cases) {
        Seen r = eval(c.body);
        EXPECT_EQ(r.kind, ValueKind::Int) << c.body;
        EXPECT_EQ(r.i, c.expected) << c.body;
    }
    // Not even a zero divisor may raise a report. The message is built only on failure, so front()
    // is not called on an empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ArithmeticTest, FloatingResults) {
    struct Case {
        const char* body;
        float expected;
    };
    // The floats are compared exactly. A zero divisor counts as 0.00001, and an integer operand is
    // converted first.
    const Case cases[] = {
        {"push 3\nfpush 1.5\nfmul", 4.5f},
        {"fpush 7\nfpush 0\nfdiv", 7.0f / 0.00001f},
        {"fpush 7\nfpush 2\nfdiv", 3.5f},
        {"fpush 1.25\npush 2\nfadd", 3.25f},
        {"fpush 1\nfpush 0.25\nfsub", 0.75f},
        {"fpush 2\nfneg", -2.0f},
        {"push 3\ntofloat", 3.0f},
    };
    for (const Case& c : cases) {
        Seen r = eval(c.body);
        EXPECT_EQ(r.kind, ValueKind::Float) << c.body;
        EXPECT_EQ(r.f, c.expected) << c.body;
    }
}

TEST_F(ArithmeticTest, Concatenation) {
    Seen empty = eval("spush \"\"\nspush \"\"\nsadd");
    EXPECT_EQ(empty.text, "");
    // The length includes the closing NUL, and a kana takes two bytes: 2 + 2 + 1 + 1 = 6 for the
    // next string.
    EXPECT_EQ(empty.length, 1);
    Seen joined = eval("spush \"あい\"\nspush \"c\"\nsadd");
    EXPECT_EQ(joined.text, "あいc");
    EXPECT_EQ(joined.length, 6);
    Seen two_one = eval("spush \"ab\"\nspush \"c\"\nsadd");
    EXPECT_EQ(two_one.length, 4);
}

TEST_F(ArithmeticTest, TruthOfEveryKind) {
    struct Case {
        const char* value;
        int32_t taken;
    };
    const Case cases[] = {
        {"push 0", 0},
        {"push -3", 1},
        {"fpush 0", 0},
        {"fpush 0.5", 1},
        {"spush \"\"", 0},
        {"spush \"x\"", 1},
        {"push 1\nsys int_array_create 1", 1},
    };
    for (const Case& c : cases) {
        // The jump skips the first push, so the result is 1 when the value counts as true and 0
        // otherwise.
        std::string body = std::string(c.value) + "\njt yes\npush 0\nret\nyes:\npush 1";
        EXPECT_EQ(eval(body).i, c.taken) << c.value;
    }
}

} // namespace
} // namespace tovrel::test
