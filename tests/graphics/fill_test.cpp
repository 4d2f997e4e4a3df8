/*
 * Drives the rectangle fill calls by name through small scripts and reads the page bytes back.
 * Each test makes its own pages, 24-bit or 8-bit, and compares pixels as blue, green, red or as
 * one index. The fixture also gathers error reports and invalidated rectangles, so the tests can
 * tell a refused call from one that painted.
 */
#include "graphics_fixture.h"

namespace tovrel::test {
namespace {

using FillCalls = GraphicsTest;

TEST_F(FillCalls, BoxfillPaintsTheClippedRectangleOnly) {
    int32_t p = page(4, 3);
    // The arguments are page, x, y, width, height and colour. Columns -1 to 1 clip to 0 and 1, and
    // rows 1 to 5 clip to 1 and 2, which gives the invalidated rectangle {0, 1, 2, 2}. The
    // colour's highest byte is blue and its lowest is red.
    call("grp_boxfill", {p, -1, 1, 3, 5, 0x0A0B0C});
    EXPECT_EQ(pixel(p, 0, 1), (std::vector<int>{0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(pixel(p, 1, 2), (std::vector<int>{0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(pixel(p, 2, 1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(p, 0, 0), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_EQ(invalidated[0].r, (Rect{0, 1, 2, 2}));

    int32_t q = page(3, 3, true);
    // An 8-bit page takes the low byte of the colour as its index, so 0x1234 paints 0x34.
    call("grp_boxfill", {q, 0, 0, 3, 3, 0x1234});
    EXPECT_EQ(pixel(q, 2, 2), std::vector<int>{0x34});
}

TEST_F(FillCalls, ExtboxfillBlendsWithTheTransparencyLimitedToItsRange) {
    struct Case {
        int t;
        std::vector<int> expected;
    } cases[] = {
        {0, {30, 20, 10}},
        {-5, {30, 20, 10}},
        {255, {200, 100, 50}},
        {300, {200, 100, 50}},
        // b = 101: (c x 156 + 101 x p) >> 8
        {100,
         {(30 * 156 + 101 * 200) >> 8, (20 * 156 + 101 * 100) >> 8, (10 * 156 + 101 * 50) >> 8}},
    };
    // At 0 the fill colour covers the page and at 255 the page stays as it was; values outside
    // behave like the nearer end. At 100 the blue byte is (4680 + 20200) >> 8 = 97.
    for (const Case& c : cases) {
        int32_t p = page(2, 2);
        set_pixel(p, 1, 1, {200, 100, 50});
        call("grp_extboxfill", {p, 0, 0, 2, 2, 0x1E140A, c.t});
        EXPECT_EQ(pixel(p, 1, 1), c.expected) << c.t;
    }
    int32_t q = page(2, 2, true);
    set_pixel(q, 0, 0, {200});
    // The same weights act on the index bytes themselves: (20200 + 6240) >> 8 = 103.
    call("grp_extboxfill", {q, 0, 0, 1, 1, 40, 100});
    EXPECT_EQ(pixel(q, 0, 0), std::vector<int>{(101 * 200 + 156 * 40) >> 8});
}

TEST_F(FillCalls, MulboxfillAndReverseWorkOnTwentyFourBitPages) {
    int32_t p = page(2, 1);
    set_pixel(p, 0, 0, {200, 100, 50});
    set_pixel(p, 1, 0, {200, 100, 50});
    // The colour's bytes are blue 0x00, green 0xFF and red 0x7F, so 200 x 1, 100 x 256 and 50 x
    // 128, shifted down by 8, give 0, 100 and 25.
    call("grp_mulboxfill", {p, 0, 0, 1, 1, 0x00FF7F});
    // blue x (0 + 1), green x (127 + 1), red x (255 + 1), each >> 8
    EXPECT_EQ(pixel(p, 0, 0), (std::vector<int>{0, 100, 25}));
    call("grp_reverse", {p, 1, 0, 1, 1});
    EXPECT_EQ(pixel(p, 1, 0), (std::vector<int>{55, 155, 205}));

    int32_t q = page(2, 2, true);
    call("grp_mulboxfill", {q, 0, 0, 2, 2, 0});
    call("grp_reverse", {q, 0, 0, 2, 2});
    EXPECT_EQ(reports, (std::vector<std::string>{"grp_mulboxfill : 256色には対応していません。",
                                                 "grp_reverse : 256色には対応していません。"}));
    // An inversion would have turned this 0 into 255.
    EXPECT_EQ(pixel(q, 0, 0), std::vector<int>{0});
}

TEST_F(FillCalls, SepiaMapsLuminanceBetweenTheTwoColours) {
    int32_t p = page(2, 1);
    set_pixel(p, 0, 0, {255, 255, 255});
    set_pixel(p, 1, 0, {255, 255, 255});
    call("grp_sepia", {p, 0, 0, 1, 1, 0, 0xFFFFFF});
    EXPECT_EQ(pixel(p, 0, 0), (std::vector<int>{222, 222, 222}));
    // h = 101, k = 156: (101 x 255 + 156 x 222) / 256
    call("grp_sepia", {p, 1, 0, 1, 1, 0, 0xFFFFFF, 100});
    // This is 60387 / 256, cut to 235: between the plain sepia value 222 and the old 255.
    int v = (101 * 255 + 156 * 222) / 256;
    EXPECT_EQ(pixel(p, 1, 0), (std::vector<int>{v, v, v}));
}

TEST_F(FillCalls, SepiaOnAnEightBitPageChangesTheColourTable) {
    int32_t p = page(2, 2, true);
    set_pixel(p, 0, 0, {255});
    call("grp_sepia", {p, 0, 0, 1, 1, 0, 0xFFFFFF});
    // The index byte stays 255; its table entry becomes 0xDEDEDE, which is 222 in each channel.
    EXPECT_EQ(pixel(p, 0, 0), std::vector<int>{255});
    EXPECT_EQ(call("grp_point_get", {p, 0, 0}), 0xDEDEDE);
    EXPECT_EQ(call("grp_point_get", {p, 1, 1}), 0);
    // The rectangle lies wholly outside the 2 x 2 page, so the table must not change.
    call("grp_sepia", {p, 5, 5, 1, 1, 0x0000FF, 0x0000FF});
    EXPECT_EQ(call("grp_point_get", {p, 0, 0}), 0xDEDEDE);
}

TEST_F(FillCalls, MissingPagesAreReportedByEachCall) {
    for (const char* name :
         {"grp_boxfill", "grp_extboxfill", "grp_mulboxfill", "grp_reverse", "grp_sepia"}) {
        // Cleared for each name, so the comparison also proves that the call reports exactly once.
        reports.clear();
        call(name, {99, 0, 0, 1, 1, 0, 0});
        EXPECT_EQ(reports, std::vector<std::string>{std::string(name) + " : ページが存在しません"});
    }
}

} // namespace
} // namespace tovrel::test
