/*
 * Checks script values on their own, without a running VM: their debug text, default contents,
 * reference counts and number conversions. Strings and arrays are counted records, so the tests
 * release what they create.
 */
#include "base/cp932.h"
#include "vm/value.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

TEST(ValueText, DebugTextOfEveryKind) {
    Value s = string_value(new_string(*utf8_to_cp932("名前")));
    Value ia = default_value(ValueKind::IntArray);
    Value fa = default_value(ValueKind::FixedArray);
    Value sa = default_value(ValueKind::StringArray);
    EXPECT_EQ(debug_text(int_value(-12)), "-12 ");
    EXPECT_EQ(debug_text(float_value(1.5f)), "1.500000 ");
    EXPECT_EQ(to_utf8_or_raw(debug_text(s)), "名前 ");
    EXPECT_EQ(debug_text(ia), "[INT_ARRAY] ");
    EXPECT_EQ(debug_text(fa), "[FIXED_ARRAY] ");
    EXPECT_EQ(debug_text(sa), "[STRING_ARRAY] ");
    for (Value* v : {&s, &ia, &fa, &sa}) {
        release(*v);
    }
}

TEST(ValueRecords, DefaultsAndReferenceCounts) {
    Value s = default_value(ValueKind::String);
    EXPECT_EQ(s.s->length, 1);
    EXPECT_EQ(s.s->refs, 1);
    Value sa = default_value(ValueKind::StringArray);
    EXPECT_EQ(sa.a->count(), 1);
    EXPECT_EQ(sa.a->elements()[0].s->length, 1);
    Value copy = sa;
    // Copying a Value does not raise the count; retain() does, here from 1 to 2, and each retain
    // needs its own release.
    retain(copy);
    EXPECT_EQ(sa.a->refs, 2);
    release(copy);
    EXPECT_EQ(sa.a->refs, 1);
    EXPECT_EQ(copy.kind, ValueKind::Int) << "a released place holds an integer 0";
    release(sa);
    release(s);
}

TEST(ValueConversions, TruncationAndTruth) {
    EXPECT_EQ(truncate_to_int(-2.9f), -2);
    // 2147483520 is the largest float below 2^31. From 2^31 on the value no longer fits, and the
    // result is INT32_MIN.
    EXPECT_EQ(truncate_to_int(2147483520.0f), 2147483520);
    EXPECT_EQ(truncate_to_int(2147483648.0f), INT32_MIN);
    EXPECT_EQ(truncate_to_int(-2147483648.0f), INT32_MIN);
    // Negative zero has its sign bit set but equals 0, so truth goes by value, not by bits.
    Value f = float_value(-0.0f);
    EXPECT_FALSE(is_true(f));
}

} // namespace
} // namespace tovrel
