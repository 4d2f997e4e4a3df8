/*
 * Runs the text, number, random and array calls from assembled scripts and compares the kind and
 * value they leave on the stack. Table arguments are lines of assembly that push one operand each,
 * and sys places them before the call. Expected texts are UTF-8, while the scripts work on
 * double-byte text, so many cases check that a two-byte character counts as one and is never
 * split. The reports list shows which odd inputs are accepted quietly and which raise a message.
 */
#include "general_fixture.h"

namespace tovrel::test {
namespace {

// One call with its operands in push order and the text it should leave.
struct TextCase {
    const char* label;
    const char* call;
    std::vector<std::string> args;
    const char* expected;
};

TEST_F(GeneralCallsTest, StringCallsGivingTexts) {
    // Positions and counts are in characters from 0: start 1 and count 2 in あいうえお give いう, and a
    // range past the end is cut short. Fields lose their outer ASCII spaces first and then a pair
    // of quotes, so a lone quote stays, as does a full-width space. The upper case ends in the
    // bytes 95 5C, whose second byte must not be taken for a backslash.
    const TextCase kCases[] = {
        {"mid counts characters", "string_mid", {str("あいうえお"), num(1), num(2)}, "いう"},
        {"mid rest", "string_mid", {str("あいうえお"), num(3), num(9)}, "えお"},
        {"mid past end", "string_mid", {str("あいう"), num(3), num(1)}, ""},
        {"mid mixed widths", "string_mid", {str("aあbい"), num(1), num(2)}, "あb"},
        {"mid negative count", "string_mid", {str("abc"), num(0), num(-1)}, ""},
        {"left", "string_left", {str("漢字かな"), num(2)}, "漢字"},
        {"left whole", "string_left", {str("漢字"), num(5)}, "漢字"},
        {"right", "string_right", {str("漢字かな"), num(3)}, "字かな"},
        {"right whole", "string_right", {str("ab漢"), num(3)}, "ab漢"},
        {"right longer", "string_right", {str("ab漢"), num(7)}, "ab漢"},
        {"lower keeps double-byte", "string_lower", {str("AbＡ表")}, "abＡ表"},
        {"upper", "string_upper", {"spush \"abｃ\\x95\\x5c\""}, "ABｃ表"},
        {"from int", "string_from_int", {num(-42)}, "-42"},
        {"field 2 unquoted", "string_field", {str("a, b ,\"c\""), num(2)}, "c"},
        {"field 1 trimmed", "string_field", {str("a, b ,\"c\""), num(1)}, "b"},
        {"field missing", "string_field", {str("a,b"), num(2)}, ""},
        {"field negative", "string_field", {str("a,b"), num(-1)}, ""},
        {"field lone quote", "string_field", {str(" \" "), num(0)}, "\""},
        {"field double-byte", "string_field", {str("漢,　字 "), num(1)}, "　字"},
    };
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.label);
        Seen r = sys(c.call, c.args);
        EXPECT_EQ(r.kind, ValueKind::String);
        EXPECT_EQ(r.text, c.expected);
    }
    // Negative counts, missing fields and positions past the end give an empty text without a
    // report.
    EXPECT_TRUE(reports.empty());
}

struct IntCase {
    const char* label;
    const char* call;
    std::vector<std::string> args;
    int32_t expected;
};

TEST_F(GeneralCallsTest, StringCallsGivingNumbers) {
    // Comparisons give the sign of argument 2 against argument 1: for "b" and "a" that is a before
    // b, so -1. string_find ignores case and counts characters, so the b in あいうABC is at 4. An
    // empty text still has one field, as no comma is needed for the first.
    const IntCase kCases[] = {
        {"len of double-byte", "string_len", {str("aあいb")}, 4},
        {"len empty", "string_len", {str("")}, 0},
        {"cmp compares argument 2 with 1", "string_cmp", {str("b"), str("a")}, -1},
        {"cmp equal", "string_cmp", {str("ab"), str("ab")}, 0},
        {"cmp case matters", "string_cmp", {str("a"), str("B")}, -1},
        {"icmp ignores case", "string_icmp", {str("abc"), str("ABC")}, 0},
        {"icmp sign", "string_icmp", {str("abc"), str("ABD")}, 1},
        {"find counts characters", "string_find", {str("あいうABC"), str("b")}, 4},
        {"find absent", "string_find", {str("abc"), str("x")}, -1},
        // 0x95 0x5C is one character whose trail byte is "\"; no match inside it.
        {"find no trail byte", "string_find", {"spush \"\\x95\\x5c\"", str("\\")}, -1},
        {"to int", "string_to_int", {str("  -12ab")}, -12},
        {"to int none", "string_to_int", {str("x1")}, 0},
        {"to int saturates", "string_to_int", {str("99999999999")}, INT32_MAX},
        {"field count", "string_field_count", {str("a, b ,\"c\"")}, 3},
        {"field count empty", "string_field_count", {str("")}, 1},
    };
    for (const IntCase& c : kCases) {
        SCOPED_TRACE(c.label);
        Seen r = sys(c.call, c.args);
        EXPECT_EQ(r.kind, ValueKind::Int);
        EXPECT_EQ(r.i, c.expected);
    }
}

TEST_F(GeneralCallsTest, MathCalls) {
    // The angles are in degrees: the sine of 30 is 0.5.
    Seen s = eval("fpush 30.0\nsys math_sin 1");
    ASSERT_EQ(s.kind, ValueKind::Float);
    EXPECT_NEAR(s.f, 0.5f, 1e-6f);
    EXPECT_NEAR(eval("fpush 60.0\nsys math_cos 1").f, 0.5f, 1e-6f);
    EXPECT_NEAR(eval("fpush 45.0\nsys math_tan 1").f, 1.0f, 1e-6f);
    EXPECT_EQ(sys("int_max", {num(-3), num(2)}).i, 2);
    EXPECT_EQ(sys("int_min", {num(-3), num(2)}).i, -3);
    EXPECT_EQ(sys("int_abs", {num(-7)}).i, 7);
    // The smallest integer has no positive counterpart in 32 bits, so it comes back unchanged.
    EXPECT_EQ(sys("int_abs", {num(INT32_MIN)}).i, INT32_MIN);
}

TEST_F(GeneralCallsTest, RandomRanges) {
    bool seen_low = false;
    bool seen_high = false;
    // The bound is exclusive, so 3 allows 0, 1 and 2; 120 draws are ample to meet both ends.
    for (int k = 0; k < 120; ++k) {
        int32_t r = sys("rand_int", {num(3)}).i;
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen_low |= r == 0;
        seen_high |= r == 2;
        Seen f = sys("rand_float");
        ASSERT_EQ(f.kind, ValueKind::Float);
        ASSERT_GE(f.f, 0.0f);
        ASSERT_LT(f.f, 1.0f);
    }
    EXPECT_TRUE(seen_low && seen_high);
    EXPECT_TRUE(reports.empty());
    // A bound of 0 has no valid result, so the call gives 0 and reports it once.
    EXPECT_EQ(sys("rand_int", {num(0)}).i, 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "乱数の種に０が指定されました。");
}

TEST_F(GeneralCallsTest, RandomFollowsTheLibraryGenerator) {
    // The runtime library's sequence from seed 1.
    const int32_t kFirst[] = {41, 18467, 6334, 26500, 19169};
    // The library gives 0 to 32767, so a bound of 32768 lets its raw values through. An earlier
    // draw in this test would shift the sequence.
    for (int32_t expected : kFirst) {
        EXPECT_EQ(sys("rand_int", {num(32768)}).i, expected);
    }
}

TEST_F(GeneralCallsTest, ArrayDefaultsAndCopies) {
    Seen d = sys("string_array_default");
    EXPECT_EQ(d.kind, ValueKind::StringArray);
    // Stores 漢字 in @a, copies the array to @b, then overwrites the same element of @a with x.
    // Reading 漢字 from @b afterwards proves that the copy has elements of its own.
    load("arr", R"(.function $copy@GLOBAL
    push 3
    push 2
    sys string_array_create 2
    saset.pop @a:str[]
    spush "漢字"
    push 1
    push 2
    esset.pop @a:str[2]
    load @a:str[]
    sys string_array_copy 1
    saset.pop @b:str[]
    spush "x"
    push 1
    push 2
    esset.pop @a:str[2]
    push 1
    push 2
    eload @b:str[2]
    ret
)");
    Seen r = run("$copy@GLOBAL");
    EXPECT_EQ(r.text, "漢字");
    // The message is evaluated only when the check fails, and then reports has a first element.
    EXPECT_TRUE(reports.empty()) << reports[0];
    // An integer in place of an array is reported, yet the result is still an integer array, so
    // the script gets the kind it expects.
    Seen wrong = eval("push 1\nsys int_array_copy 1");
    EXPECT_EQ(wrong.kind, ValueKind::IntArray);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "int_array_copy : 配列の種類が違います");
}

} // namespace
} // namespace tovrel::test
