/*
 * Tests pages directly, below the script calls: row size, creation, lifetime rules in the
 * registry, and the clipping of rectangles. Registry tests create pages in a fresh registry and
 * see through handles which of them survive a free. Clipping tests need no registry, because the
 * functions are given bare pages with nothing but a width and a height set.
 */
#include "graphics/page.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

// The widths sit on both sides of a multiple of four: 5 pixels of 3 bytes make 15 and round to 16,
// while 640 make 1920 and need no padding.
TEST(Page, StrideIsTheRowRoundedUpToFourBytes) {
    struct Case {
        int32_t width;
        bool is8bit;
        uint32_t stride;
    } cases[] = {{5, false, 16}, {5, true, 8}, {1, false, 4},      {1, true, 4},
                 {4, false, 12}, {4, true, 4}, {640, false, 1920}, {641, true, 644}};
    for (const Case& c : cases) {
        EXPECT_EQ(page_stride(c.width, c.is8bit), c.stride) << c.width << " " << c.is8bit;
    }
}

class PageRegistryTest : public ::testing::Test {
  protected:
    // The order matters: boxes takes a reference to platform while it is constructed, so platform
    // must be declared first.
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    PageRegistry pages;
};

TEST_F(PageRegistryTest, NewPagesAreClearedAndEightBitPagesGetTheGreyTable) {
    int32_t p = create_page(pages, boxes, 5, 3, true, false, true);
    const Page* page = find_page(pages, p);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->stride, 8u);
    // The loop covers the padding as well, 8 bytes in each of 3 rows for a page 5 wide.
    for (int i = 0; i < 8 * 3; ++i) {
        EXPECT_EQ(page->pixels[size_t(i)], 0);
    }
    EXPECT_EQ(page->palette[200 * 4 + 0], 200);
    EXPECT_EQ(page->palette[200 * 4 + 1], 200);
    EXPECT_EQ(page->palette[200 * 4 + 2], 200);
    EXPECT_EQ(page->palette[200 * 4 + 3], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page->pixels.get()) % 64, 0u);
}

TEST_F(PageRegistryTest, PersistentPagesSurviveUnforcedFreesAndTransientResets) {
    int32_t kept = create_page(pages, boxes, 2, 2, false, true, true);
    int32_t transient = create_page(pages, boxes, 2, 2, false, false, true);
    // A result of 1 means the page was kept, and 0 means it was freed. The persistent flag holds
    // against this and the transient reset, but not against free_all_pages.
    EXPECT_EQ(free_page(pages, kept, false), 1);
    EXPECT_TRUE(is_page(pages, kept));
    free_transient_pages(pages);
    EXPECT_TRUE(is_page(pages, kept));
    EXPECT_FALSE(is_page(pages, transient));

    int32_t later = create_page(pages, boxes, 2, 2, false, false, true);
    make_pages_persistent(pages);
    EXPECT_EQ(free_page(pages, later, false), 1);
    free_all_pages(pages);
    EXPECT_FALSE(is_page(pages, kept));
    EXPECT_FALSE(is_page(pages, later));
}

TEST_F(PageRegistryTest, FreeingABorrowedAlphaPageDetachesItFromItsUsers) {
    int32_t p = create_page(pages, boxes, 2, 2, false, false, true);
    int32_t a = create_page(pages, boxes, 2, 2, true, false, true);
    // The handle is set without marking it as owned, so the page merely borrows it. Freeing it
    // must clear the handle in the user, or a dead one would remain.
    find_page(pages, p)->alpha = a;
    EXPECT_EQ(free_page(pages, a, false), 0);
    EXPECT_EQ(find_page(pages, p)->alpha, 0);
}

TEST(ClipRect, KeepsTheInsideAndEmptiesTheRest) {
    Page page;
    page.width = 10;
    page.height = 8;
    struct Case {
        Rect in;
        bool empty;
        Rect out;
    } cases[] = {
        {{0, 0, 10, 8}, false, {0, 0, 10, 8}},
        {{-2, -3, 5, 5}, false, {0, 0, 3, 2}},
        {{8, 6, 5, 5}, false, {8, 6, 2, 2}},
        {{10, 0, 1, 1}, true, {}},
        {{-5, 0, 5, 1}, true, {}},
        {{0, 0, 0, 4}, true, {}},
        {{3, 3, -1, 2}, true, {}},
        {{INT32_MIN, 0, INT32_MAX, 1}, true, {}},
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, true, {}},
    };
    for (const Case& c : cases) {
        Rect r = c.in;
        EXPECT_EQ(clip_rect(page, r), c.empty) << c.in.x << "," << c.in.y;
        EXPECT_EQ(r, c.out) << c.in.x << "," << c.in.y;
    }
}

TEST(ClipRectPair, BothRectanglesStayInsideWithTheSameSize) {
    Page src, dst;
    src.width = 10;
    src.height = 10;
    dst.width = 6;
    dst.height = 4;
    struct Case {
        Rect s, d;
        bool empty;
        Rect s_out, d_out;
    } cases[] = {
        {{0, 0, 4, 4}, {1, 0}, false, {0, 0, 4, 4}, {1, 0, 4, 4}},
        {{-2, -1, 5, 5}, {0, 0}, false, {0, 0, 3, 3}, {2, 1, 3, 3}},
        {{0, 0, 10, 10}, {-3, -2}, false, {3, 2, 6, 4}, {0, 0, 6, 4}},
        {{8, 8, 5, 5}, {0, 0}, false, {8, 8, 2, 2}, {0, 0, 2, 2}},
        {{20, 0, 5, 5}, {0, 0}, true, {}, {}},
        {{0, 0, 5, 5}, {6, 0}, true, {}, {}},
        {{0, 0, 5, 5}, {INT32_MIN, INT32_MIN}, true, {}, {}},
    };
    for (const Case& c : cases) {
        Rect s = c.s, d = c.d;
        EXPECT_EQ(clip_rect_pair(src, s, dst, d), c.empty);
        EXPECT_EQ(s, c.s_out) << c.s.x << "," << c.s.y;
        EXPECT_EQ(d, c.d_out) << c.s.x << "," << c.s.y;
    }
}

} // namespace
} // namespace tovrel
