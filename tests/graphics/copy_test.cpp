/*
 * Runs the page copying calls by name on tiny pages and compares pixels, alpha values, reported
 * messages and invalidated rectangles with values worked out by hand. The calls take a source page
 * with a rectangle, then a destination page with a position; several add a transparency, a table
 * or a base page. Refused calls show up as text in reports, successful drawing in invalidated, and
 * both lists grow over a test unless it clears them. Overlapping copies within one page are
 * checked against the same copy made from a separate page.
 */
#include "graphics_fixture.h"

#include <random>

namespace tovrel::test {
namespace {

using CopyCalls = GraphicsTest;

TEST_F(CopyCalls, CopyMovesBytesAndExpandsEightBitSourcesThroughTheColourTable) {
    int32_t src = page(3, 3);
    fill_bytes(src, [](size_t i) { return i + 1; });
    int32_t dst = page(3, 3);
    // Takes the lower right 2 x 2 of the source, so the destination's third column and row stay
    // zero.
    call("grp_copy", {src, 1, 1, 2, 2, dst, 0, 0});
    EXPECT_EQ(pixel(dst, 0, 0), pixel(src, 1, 1));
    EXPECT_EQ(pixel(dst, 1, 1), pixel(src, 2, 2));
    EXPECT_EQ(pixel(dst, 2, 2), (std::vector<int>{0, 0, 0}));

    int32_t grey = page(2, 1, true);
    set_pixel(grey, 1, 0, {77});
    // A colour table entry takes four bytes, so index 77 starts at byte 308.
    at(grey).palette[77 * 4 + 0] = 1;
    at(grey).palette[77 * 4 + 1] = 2;
    at(grey).palette[77 * 4 + 2] = 3;
    call("grp_copy", {grey, 0, 0, 2, 1, dst, 1, 2});
    // Source pixel (1, 0) lands on (1 + 1, 2 + 0) and arrives as its table colour, not as the
    // index 77.
    EXPECT_EQ(pixel(dst, 2, 2), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(reports.empty());

    // The other direction, 24 bits into 8, is refused with a message.
    call("grp_copy", {src, 0, 0, 1, 1, grey, 0, 0});
    EXPECT_EQ(reports, std::vector<std::string>{"grp_copy : 24Bit->8Bitのコピーです"});
}

TEST_F(CopyCalls, ASamePageOverlappingCopyActsAsThroughATemporaryPage) {
    // Moves by one row or column in each direction catch a loop that overwrites bytes before
    // reading them: copying downwards from the top would smear row 0 over all that follow. The
    // last move also clips, since 3 + 10 rows pass the page's 12.
    const int moves[][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0},
                            {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 2, 3}};
    for (auto [sx, sy, dx, dy] : moves) {
        int32_t p = page(12, 12);
        fill_bytes(p, [](size_t i) { return i * 7 + 3; });
        // An untouched duplicate serves as the source for the expected page, so that copy has no
        // overlap at all. Both results start from the same bytes, which makes the area outside the
        // moved rectangle comparable too.
        int32_t copy = page(12, 12);
        call("grp_copy", {p, 0, 0, 12, 12, copy, 0, 0});
        int32_t expected = page(12, 12);
        call("grp_copy", {p, 0, 0, 12, 12, expected, 0, 0});
        call("grp_copy", {copy, sx, sy, 10, 10, expected, dx, dy});
        call("grp_copy", {p, sx, sy, 10, 10, p, dx, dy});
        EXPECT_EQ(bytes_of(p), bytes_of(expected)) << sx << sy << dx << dy;
    }
}

TEST_F(CopyCalls, ASamePageTransparentCopyActsAsThroughATemporaryPage) {
    std::mt19937 rng(8);
    // All four 36 x 10 rectangles fit in 40 x 12, for instance 3 + 36 = 39 across and 2 + 10 = 12
    // down, so overlap is tested here without clipping.
    const int moves[][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 3, 0}, {3, 2, 0, 0}};
    for (bool with_alpha : {false, true}) {
        for (auto [sx, sy, dx, dy] : moves) {
            int32_t p = with_alpha ? call("page_create_withalfa", {40, 12}) : page(40, 12);
            fill_bytes(p, [&](size_t) { return rng(); });
            if (with_alpha) {
                fill_bytes(at(p).alpha, [&](size_t) { return rng(); });
            }
            int32_t copy = with_alpha ? call("page_create_withalfa", {40, 12}) : page(40, 12);
            // Plain copies also carry the alpha page when both sides have one, so the duplicate
            // and the expected page start with the same alpha as p.
            call("grp_copy", {p, 0, 0, 40, 12, copy, 0, 0});
            int32_t expected = with_alpha ? call("page_create_withalfa", {40, 12}) : page(40, 12);
            call("grp_copy", {p, 0, 0, 40, 12, expected, 0, 0});
            // Transparency 70 makes each result depend on the old destination pixel as well as the
            // source, so a pixel that is read after being overwritten spoils the blend.
            call("grp_extcopy", {copy, sx, sy, 36, 10, expected, dx, dy, 70});
            call("grp_extcopy", {p, sx, sy, 36, 10, p, dx, dy, 70});
            EXPECT_EQ(bytes_of(p), bytes_of(expected)) << with_alpha << sx << sy << dx << dy;
            if (with_alpha) {
                EXPECT_EQ(bytes_of(at(p).alpha), bytes_of(at(expected).alpha));
            }
        }
    }
}

TEST_F(CopyCalls, CopiesWhollyOutsideChangeAndReportNothing) {
    int32_t src = page(4, 4);
    fill_bytes(src, [](size_t i) { return i; });
    int32_t dst = page(4, 4);
    for (const char* name : {"grp_copy", "grp_extcopy", "grp_swap"}) {
        // The four calls in turn: a source that starts just past the right edge, one that ends at
        // column 0 (-2 + 2), a destination past the corner, and a width of zero. None is an error,
        // and none may invalidate anything.
        call(name, {src, 4, 0, 2, 2, dst, 0, 0});
        call(name, {src, -2, 0, 2, 2, dst, 0, 0});
        call(name, {src, 0, 0, 2, 2, dst, 4, 4});
        call(name, {src, 0, 0, 0, 2, dst, 0, 0});
    }
    EXPECT_EQ(bytes_of(dst), std::vector<uint8_t>(bytes_of(dst).size(), 0));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(invalidated.empty());
}

TEST_F(CopyCalls, CopyAndSwapCarryAlphaPagesWhenBothHaveOne) {
    int32_t src = call("page_create_withalfa", {2, 2});
    int32_t dst = call("page_create_withalfa", {2, 2});
    set_pixel(at(src).alpha, 0, 0, {90});
    set_pixel(src, 0, 0, {1, 2, 3});
    call("grp_copy", {src, 0, 0, 1, 1, dst, 1, 1});
    EXPECT_EQ(pixel(at(dst).alpha, 1, 1), std::vector<int>{90});
    EXPECT_EQ(pixel(dst, 1, 1), (std::vector<int>{1, 2, 3}));

    set_pixel(dst, 0, 1, {9, 9, 9});
    set_pixel(at(dst).alpha, 0, 1, {40});
    // Swapping exchanges colours and alpha together, so each side must end up with the other's
    // former values.
    call("grp_swap", {src, 0, 0, 1, 1, dst, 0, 1});
    EXPECT_EQ(pixel(src, 0, 0), (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(pixel(dst, 0, 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pixel(at(src).alpha, 0, 0), std::vector<int>{40});
    EXPECT_EQ(pixel(at(dst).alpha, 0, 1), std::vector<int>{90});
    // One entry comes from the copy and two from the swap, which changes both pages and lists the
    // source first.
    ASSERT_EQ(invalidated.size(), 3u);
    EXPECT_EQ(invalidated[1].page, src);
    EXPECT_EQ(invalidated[2].page, dst);
}

TEST_F(CopyCalls, SwapRefusesMixedDepths) {
    int32_t deep = page(2, 2), flat = page(2, 2, true);
    // Unlike grp_copy, which expands 8-bit sources, a swap would have to convert both ways, so
    // either order is refused with its own message.
    call("grp_swap", {deep, 0, 0, 1, 1, flat, 0, 0});
    call("grp_swap", {flat, 0, 0, 1, 1, deep, 0, 0});
    EXPECT_EQ(reports, (std::vector<std::string>{"grp_swap : 24Bit->8Bitのコピーです",
                                                 "grp_swap : 8Bit->24Bitのコピーです"}));
}

TEST_F(CopyCalls, ExtcopyBlendsUniformlyWithoutASourceAlphaPage) {
    int32_t src = page(1, 1), dst = page(1, 1);
    // Between the ends the result is ((t + 1) * d + (256 - t) * s) >> 8. For t = 100 that is
    // (10100 + 31200) >> 8 = 161. The weights add up to 257, yet a byte cannot overflow: 255 * 257
    // >> 8 is still 255.
    struct Case {
        int t;
        int expected; // for s = 200 and d = 100
    } cases[] = {{0, 200},
                 {255, 100},
                 {-7, 200},
                 {999, 100},
                 {100, (101 * 100 + 156 * 200) >> 8},
                 {1, (2 * 100 + 255 * 200) >> 8}};
    for (const Case& c : cases) {
        set_pixel(src, 0, 0, {200, 200, 200});
        set_pixel(dst, 0, 0, {100, 100, 100});
        call("grp_extcopy", {src, 0, 0, 1, 1, dst, 0, 0, c.t});
        EXPECT_EQ(pixel(dst, 0, 0), (std::vector<int>{c.expected, c.expected, c.expected})) << c.t;
    }
    set_pixel(dst, 0, 0, {100, 100, 100});
    // Without the last argument the copy is opaque, as with transparency 0.
    call("grp_extcopy", {src, 0, 0, 1, 1, dst, 0, 0});
    EXPECT_EQ(pixel(dst, 0, 0), (std::vector<int>{200, 200, 200}));
}

TEST_F(CopyCalls, ExtcopyGoesThroughTheSourceAlphaPage) {
    int32_t src = call("page_create_withalfa", {1, 1});
    int32_t dst = call("page_create_withalfa", {1, 1});
    // Colour is blended by a + t, while the destination alpha is scaled by a alone. With a = 100
    // and t = 50, colour uses 150 and gives 36300 >> 8 = 141, but alpha becomes 128 * 101 >> 8 =
    // 50, the same as with t = 0.
    struct Case {
        int a, t, expected, dst_alpha; // s = 200, d = 100, destination alpha 128
    } cases[] = {
        {0, 0, 200, 0},
        {1, 0, 200, (128 * 2) >> 8},
        {2, 0, (3 * 100 + 254 * 200) >> 8, (128 * 3) >> 8},
        {254, 0, 100, (128 * 255) >> 8},
        {255, 0, 100, 128},
        {100, 0, (101 * 100 + 156 * 200) >> 8, (128 * 101) >> 8},
        {100, 50, (151 * 100 + 106 * 200) >> 8, (128 * 101) >> 8},
        {0, 255, 100, 128},
    };
    for (const Case& c : cases) {
        set_pixel(src, 0, 0, {200, 200, 200});
        set_pixel(dst, 0, 0, {100, 100, 100});
        set_pixel(at(src).alpha, 0, 0, {c.a});
        set_pixel(at(dst).alpha, 0, 0, {128});
        call("grp_extcopy", {src, 0, 0, 1, 1, dst, 0, 0, c.t});
        EXPECT_EQ(pixel(dst, 0, 0), (std::vector<int>{c.expected, c.expected, c.expected}))
            << c.a << " " << c.t;
        EXPECT_EQ(pixel(at(dst).alpha, 0, 0), std::vector<int>{c.dst_alpha}) << c.a << " " << c.t;
    }
}

TEST_F(CopyCalls, ExtcopyIntoAnEightBitPageNeedsAnEightBitSourceWithoutAlpha) {
    int32_t flat = page(1, 1, true), flat2 = page(1, 1, true);
    set_pixel(flat, 0, 0, {200});
    set_pixel(flat2, 0, 0, {100});
    // Two 8-bit pages blend their stored bytes directly, without the colour table: (10100 + 31200)
    // >> 8 = 161.
    call("grp_extcopy", {flat, 0, 0, 1, 1, flat2, 0, 0, 100});
    EXPECT_EQ(pixel(flat2, 0, 0), std::vector<int>{(101 * 100 + 156 * 200) >> 8});
    int32_t with_alpha = call("page_create_withalfa", {1, 1, 0});
    // A source with an alpha page and a 24-bit source get the same message, hence two equal
    // reports.
    call("grp_extcopy", {with_alpha, 0, 0, 1, 1, flat2, 0, 0});
    call("grp_extcopy", {page(1, 1), 0, 0, 1, 1, flat2, 0, 0});
    EXPECT_EQ(reports,
              std::vector<std::string>(2, "grp_extcopy : 転送先に8ビットは指定できません"));
}

TEST_F(CopyCalls, MulcopyAndRevmulcopyCombineEightBitPages) {
    // The values follow d * (s + 1) >> 8 for grp_mulcopy, as in 200 * 128 >> 8 = 100, and 255 -
    // ((255 - d) * (256 - s) >> 8) for grp_revmulcopy, as in 255 - (255 * 128 >> 8) = 128. The
    // first keeps d at s = 255, the second at s = 0.
    struct Case {
        const char* name;
        int d, s, expected;
    } cases[] = {
        {"grp_mulcopy", 200, 255, 200},  {"grp_mulcopy", 200, 0, 0},
        {"grp_mulcopy", 200, 127, 100},  {"grp_revmulcopy", 0, 128, 128},
        {"grp_revmulcopy", 255, 0, 255}, {"grp_revmulcopy", 255, 200, 255},
        {"grp_revmulcopy", 100, 0, 100}, {"grp_revmulcopy", 100, 255, 255 - (155 >> 8)},
    };
    for (const Case& c : cases) {
        int32_t src = page(1, 1, true), dst = page(1, 1, true);
        set_pixel(src, 0, 0, {c.s});
        set_pixel(dst, 0, 0, {c.d});
        call(c.name, {src, 0, 0, 1, 1, dst, 0, 0});
        EXPECT_EQ(pixel(dst, 0, 0), std::vector<int>{c.expected})
            << c.name << " " << c.d << " " << c.s;
    }
    // One 24-bit side is enough for a refusal, here the source and then the destination.
    call("grp_mulcopy", {page(1, 1), 0, 0, 1, 1, page(1, 1, true), 0, 0});
    call("grp_revmulcopy", {page(1, 1, true), 0, 0, 1, 1, page(1, 1), 0, 0});
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "grp_mulcopy : 転送元、転送先共にに8ビットしか指定できません",
                           "grp_revmulcopy : 転送元、転送先共にに8ビットしか指定できません"}));
}

TEST_F(CopyCalls, MissingPagesNameTheSourceOrTheDestination) {
    int32_t p = page(2, 2);
    for (const char* name :
         {"grp_copy", "grp_swap", "grp_extcopy", "grp_mulcopy", "grp_revmulcopy",
          "grp_alfa_tabled_copy", "grp_modcopy", "grp_modify_copy", "make_mosaic"}) {
        reports.clear();
        // One argument list serves all nine names. Handle 5 must not be a page in this test. As p
        // has 24 bits, grp_mulcopy and grp_revmulcopy would also have a depth to complain about,
        // so the single message per call shows that missing pages are checked first.
        call(name, {5, 0, 0, 1, 1, p, 0, 0, 1, 1, 0, 1.0, 1.0});
        call(name, {p, 0, 0, 1, 1, 5, 0, 0, 1, 1, 0, 1.0, 1.0});
        EXPECT_EQ(reports,
                  (std::vector<std::string>{std::string(name) + " : 転送元ページが存在しません",
                                            std::string(name) + " : 転送先ページが存在しません"}));
    }
    reports.clear();
    // The table argument 0 is no array either, but the page message must come first and alone.
    call("make_alfa_table", {5, p, 0});
    call("make_alfa_table", {p, 5, 0});
    EXPECT_EQ(reports, (std::vector<std::string>{"make_alfa_table : 転送元ページが存在しません",
                                                 "make_alfa_table : 転送先ページが存在しません"}));
}

TEST_F(CopyCalls, MakeAlfaTableMapsTheCommonArea) {
    // Key 3 maps to 300, beyond a byte, to show that table values are limited to 255; the other
    // keys are inverted.
    Arg table = global_array(0x7001, 256, [](int k) { return k == 3 ? 300 : 255 - k; });
    int32_t src = page(3, 2, true), dst = page(2, 3, true);
    set_pixel(src, 0, 0, {3});
    set_pixel(src, 1, 1, {10});
    set_pixel(dst, 1, 2, {9});
    // A 3 x 2 source and a 2 x 3 destination share 2 x 2 pixels. Pixel (1, 1) becomes 255 - 10 =
    // 245, while (1, 2) lies below the source and keeps its 9.
    call("make_alfa_table", {src, dst, table});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(pixel(dst, 0, 0), std::vector<int>{255});
    EXPECT_EQ(pixel(dst, 1, 1), std::vector<int>{245});
    EXPECT_EQ(pixel(dst, 1, 0), std::vector<int>{255});
    EXPECT_EQ(pixel(dst, 1, 2), std::vector<int>{9});
    ASSERT_EQ(invalidated.size(), 1u);
    // The invalidated rectangle is the whole destination page, not just the 2 x 2 pixels written.
    EXPECT_EQ(invalidated[0].r, (Rect{0, 0, 2, 3}));
}

TEST_F(CopyCalls, MakeAlfaTableRefusals) {
    Arg full = global_array(0x7002, 256, [](int) { return 0; });
    // One element fewer than the 256 that a byte can index, so this is the longest array that must
    // be refused.
    Arg short_ = global_array(0x7003, 255, [](int) { return 0; });
    int32_t flat = page(2, 2, true), deep = page(2, 2);
    call("make_alfa_table", {deep, flat, full});
    call("make_alfa_table", {flat, deep, full});
    call("make_alfa_table", {flat, flat, short_});
    // A plain number in place of the array gets the same message as an array that is too short.
    call("make_alfa_table", {flat, flat, 7});
    EXPECT_EQ(reports,
              (std::vector<std::string>{"make_alfa_table : 転送元αのページが８ビットでは有りません",
                                        "make_alfa_table : 転送先αのページが８ビットでは有りません",
                                        "make_alfa_table : 配列の要素が不足しています。",
                                        "make_alfa_table : 配列の要素が不足しています。"}));
}

TEST_F(CopyCalls, TabledCopyDrawsThroughTheMappedBase) {
    // Key 1 gives transparency 100 and key 2 gives -4, which must act as 0 and so copy the source
    // unchanged.
    Arg table = global_array(0x7004, 256, [](int k) { return k == 1 ? 100 : (k == 2 ? -4 : 255); });
    int32_t src = call("page_create_withalfa", {3, 1});
    int32_t dst = page(3, 1);
    int32_t base = page(2, 1, true);
    set_pixel(base, 0, 0, {1});
    set_pixel(base, 1, 0, {2});
    for (int x = 0; x < 3; ++x) {
        set_pixel(src, x, 0, {200, 200, 200});
        set_pixel(dst, x, 0, {100, 100, 100});
    }
    // In grp_extcopy a source alpha of 255 would leave the destination pixel alone. Here the blend
    // must come from the base page and table instead, giving 161, and the source alpha itself must
    // not change.
    set_pixel(at(src).alpha, 0, 0, {255});
    call("grp_alfa_tabled_copy", {src, 0, 0, 3, 1, dst, 0, 0, base, table});
    EXPECT_TRUE(reports.empty());
    int blended = (101 * 100 + 156 * 200) >> 8;
    EXPECT_EQ(pixel(dst, 0, 0), (std::vector<int>{blended, blended, blended}));
    EXPECT_EQ(pixel(dst, 1, 0), (std::vector<int>{200, 200, 200}));
    // The base covers two columns only: the third is not drawn.
    EXPECT_EQ(pixel(dst, 2, 0), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(pixel(at(src).alpha, 0, 0), std::vector<int>{255});
}

TEST_F(CopyCalls, TabledCopyRefusalsInCheckOrder) {
    Arg table = global_array(0x7005, 256, [](int) { return 0; });
    Arg short_ = global_array(0x7006, 10, [](int) { return 0; });
    int32_t deep = page(2, 2), flat = page(2, 2, true);
    struct Case {
        std::vector<Arg> args;
        const char* message;
    } cases[] = {
        {{deep, 0, 0, 1, 1, deep, 0, 0, 5, table}, "αのベースページが存在しません"},
        {{deep, 0, 0, 1, 1, deep, 0, 0, deep, table}, "αのページが８ビットでは有りません"},
        {{deep, 0, 0, 1, 1, flat, 0, 0, flat, table}, "24Bit->8Bitのコピーです"},
        {{deep, 0, 0, 1, 1, deep, 0, 0, flat, short_}, "配列の要素が不足しています。"},
        {{flat, 0, 0, 1, 1, flat, 0, 0, flat, table}, "転送先に8ビットは指定できません"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the comparison also proves a refusal stops at its first
        // message.
        reports.clear();
        call("grp_alfa_tabled_copy", c.args);
        EXPECT_EQ(reports,
                  std::vector<std::string>{std::string("grp_alfa_tabled_copy : ") + c.message});
    }
}

} // namespace
} // namespace tovrel::test
