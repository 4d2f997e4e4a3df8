/*
 * Checks that a handle table gives out distinct handles from its base upwards, and that a removed
 * handle stays dead after its slot is used again. Lookup and removal of an unknown handle give
 * null.
 */
#include "base/handle_table.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

TEST(HandleTable, HandlesAreNonzeroAboveTheBaseAndFindTheirRecords) {
    HandleTable<int> t(0x1000);
    int32_t a = t.add(std::make_unique<int>(1));
    int32_t b = t.add(std::make_unique<int>(2));
    EXPECT_GE(a, 0x1000);
    EXPECT_NE(a, b);
    EXPECT_EQ(*t.find(a), 1);
    EXPECT_EQ(*t.find(b), 2);
    // Covers zero, negatives, the value just below the base and both ends of the range.
    for (int32_t bad : {0, 1, -1, 0xFFF, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(t.find(bad), nullptr) << bad;
    }
}

TEST(HandleTable, ARemovedHandleStaysInvalidWhenItsSlotIsReused) {
    HandleTable<int> t(0x1000);
    int32_t a = t.add(std::make_unique<int>(1));
    EXPECT_NE(t.remove(a), nullptr);
    EXPECT_EQ(t.find(a), nullptr);
    EXPECT_EQ(t.remove(a), nullptr);
    int32_t b = t.add(std::make_unique<int>(2));
    EXPECT_NE(a, b);
    EXPECT_EQ(t.find(a), nullptr);
    EXPECT_EQ(*t.find(b), 2);
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t.handles(), std::vector<int32_t>{b});
}

} // namespace
} // namespace tovrel
