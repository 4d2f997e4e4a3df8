/*
 * Tests the font calls, made by name with an argument list, together with the text measuring and
 * the face lookup beneath them. A call acts on the current pen, and its effect shows in that pen,
 * in the pixels of a page, in the invalidated rectangles or in the reports. The rectangles pile up
 * over a test, so they are cleared before the drawing to be checked. Widths and ink depend on the
 * installed faces, so the tests compare drawings and measurements with one another.
 */
#include "base/cp932.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

TEST_F(TextTest, FontSetFillsTheSizesItIsNotGiven) {
    struct Case {
        std::vector<Arg> args;
        int32_t size, width, pitch, fill;
        bool mincho;
    };
    // A missing width is half the size and a missing pitch is the size plus a quarter, both
    // rounded down: size 25 gives 12 and 25 + 6 = 31. Values that are given are kept, and the
    // mincho flag follows from the face name.
    const Case cases[] = {
        {{"ＭＳ ゴシック"}, 20, 10, 25, 0, false},
        {{"ＭＳ ゴシック", 25}, 25, 12, 31, 0, false},
        {{"ＭＳ 明朝", 16, 9}, 16, 9, 20, 0, true},
        {{"ＭＳ Ｐ明朝", 30, 14, 40, 1}, 30, 14, 40, 1, true},
    };
    for (const Case& c : cases) {
        call("font_set", c.args);
        const FontContext& p = the_pen();
        // The argument is UTF-8 text, but the pen keeps the face name in CP932.
        EXPECT_EQ(p.face, to_cp932_or_raw(c.args[0].text));
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.pitch, c.pitch);
        EXPECT_EQ(p.fill, c.fill);
        EXPECT_EQ(p.mincho, c.mincho) << c.args[0].text;
    }
}

TEST_F(TextTest, PensStackPerThreadAndStartFromTheDefault) {
    int32_t front = page(64, 32);
    g.front_page = front;
    call("font_color", {0x123456, 0x01000000});
    EXPECT_EQ(the_pen().colour, 0x123456);
    EXPECT_EQ(the_pen().page, front);
    call("font_push", {});
    // A push starts a fresh default pen and does not copy the one below it: the colour is white
    // again and the effect is off.
    EXPECT_EQ(the_pen().colour, 0x00FFFFFF);
    EXPECT_EQ(the_pen().effect, -1);
    call("font_pop", {});
    EXPECT_EQ(the_pen().effect, 0x01000000);
    call("font_pop", {});
    // The pop before this one removed the last pen, so this one meets an empty stack and must do
    // no harm. The thread's entry itself stays until release_thread_text.
    call("font_pop", {});
    EXPECT_TRUE(t.stacks.begin()->second.empty());
    release_thread_text(t, thread0());
    EXPECT_TRUE(t.stacks.empty());
}

TEST_F(TextTest, MissingPagesAreReportedAndTheFrontPageTakesOver) {
    int32_t front = page(64, 32);
    g.front_page = front;
    call("fontout_locate", {12345, 3, 4});
    // The position is still set although the page asked for does not exist.
    EXPECT_EQ(the_pen().page, front);
    EXPECT_EQ(the_pen().x, 3);
    // With the front page gone there is nothing left to fall back on, so the next output is
    // reported as well.
    free_page(g.pages, front, true);
    call("fontout", {"字"});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "fontout_locate: 出力先ページが存在しません");
    EXPECT_EQ(reports[1], "fontout: 出力先ページが存在しません");
    call("load_font", {"nothing.ttf"});
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2], "load_font: ファイル[nothing.ttf]が存在しません");
}

TEST_F(TextTest, MeasuringFollowsTheScaleRules) {
    FontContext ctx = default_font_context(0);
    ctx.size = 25;
    ctx.width = 12;
    const FontFile& file = t.faces.resolve(ctx.face);
    ASSERT_FALSE(file.path.empty()) << "no Japanese face on this system";
    std::string a = "A", kanji = to_cp932_or_raw("字");

    // Measuring selects the face and size in the raster, so it has to run before the extents are
    // taken from there.
    measure_text(t, ctx, a, false);
    EXPECT_TRUE(t.raster.selected(file, 100, 50)) << "size 25 at scale 4: 100 by 48 + 2";
    int32_t cx_a = t.raster.extent(a), cx_kanji = t.raster.extent(kanji);
    // Text is measured at four times its size, and adding 3 before the shift rounds up to whole
    // pixels: 49 would give 52 >> 2 = 13. The single-byte letter then loses one more pixel, making
    // 12, and the kanji does not.
    EXPECT_EQ(measure_text(t, ctx, a, false).width, ((cx_a + 3) >> 2) - 1);
    EXPECT_EQ(measure_text(t, ctx, kanji, false).width, (cx_kanji + 3) >> 2);
    TextExtent both = measure_text(t, ctx, a + kanji, true);
    EXPECT_EQ(both.height, 25);
    // There is one advance per character and not per byte, so the two-byte kanji adds a single
    // entry.
    EXPECT_EQ(t.advances, (std::vector<int32_t>{((cx_a + 3) >> 2) - 1, (cx_kanji + 3) >> 2}));

    // In mode 0 the scale is 1, so the pen's own size is selected and the extent is taken without
    // rounding.
    t.antialias_mode = 0;
    measure_text(t, ctx, a, false);
    EXPECT_TRUE(t.raster.selected(file, 25, 12));
    EXPECT_EQ(measure_text(t, ctx, a, false).width, t.raster.extent(a));

    t.antialias_mode = 2;
    bool skipping = true;
    // The lambda holds a reference, so changing the flag below changes what the hook reports. In
    // mode 2 the scale drops to 1 while the hook says true.
    t.hooks.skipping = [&skipping] { return skipping; };
    EXPECT_EQ(text_scale(t), 1);
    skipping = false;
    EXPECT_EQ(text_scale(t), 4);
}

TEST_F(TextTest, FontoutAlignsInItsBoxAndRestoresTheLine) {
    int32_t p = page(200, 80);
    g.front_page = p;
    call("font_set", {"ＭＳ ゴシック", 20});
    int32_t w = measure_text(t, the_pen(), "abc", false).width;
    // In the box 100 wide that starts at x = 10, -2 aligns right, -1 left and 0 in the middle. A
    // text 30 wide would start at 80, 10 and 45.
    const std::pair<int32_t, int32_t> cases[] = {
        {-2, 10 + 100 - w}, {-1, 10}, {0, 10 + (100 - w) / 2}};
    for (auto [align, x] : cases) {
        call("fontout_locate", {p, 10, 5});
        invalidated.clear();
        call("fontout", {"abc", 100, 40, align});
        ASSERT_EQ(invalidated.size(), 1u);
        EXPECT_EQ(invalidated[0].r.x, x) << align;
        // A line of size 20 in a box 40 high starts (40 - 20) / 2 = 10 below the pen's y of 5.
        // Afterwards the pen stands behind the text, but its y is 5 again.
        EXPECT_EQ(invalidated[0].r.y, 15) << align;
        EXPECT_EQ(the_pen().x, x + w);
        EXPECT_EQ(the_pen().y, 5);
    }
}

// Effect passes: wherever the plain text has full ink and the pixel at a pass's
// offset from it has none, that pixel takes the effect colour exactly.
TEST_F(TextTest, EffectPassesPaintAtTheirOffsets) {
    struct Case {
        // The top byte chooses the passes and the lower 24 bits are their colour, so 0x01FF0000 is
        // a red ring of eight offsets around the text.
        int32_t effect;
        std::vector<std::pair<int32_t, int32_t>> offsets; // size 20: B = 1, V = 2
        int32_t grow_w, grow_h;
    };
    const Case cases[] = {
        {0x000000FF, {{2, 1}}, 3, 1},
        {0x01FF0000, {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}}, 3, 1},
        {0x0200FF00, {{1, 1}, {-1, -1}, {2, 2}, {2, 1}}, 5, 2},
    };
    // A new page per drawing keeps the pixels of an earlier effect out of the comparison.
    auto draw = [&](int32_t effect) {
        int32_t p = page(120, 40);
        g.front_page = p;
        call("font_set", {"ＭＳ ゴシック", 20});
        call("font_color", {0x00FFFFFF, effect});
        call("fontout_locate", {p, 10, 10});
        invalidated.clear();
        call("fontout", {"田口"});
        return p;
    };
    // Drawn without an effect, this page tells which pixels are full ink and which are bare.
    // Partly covered edge pixels are neither, and the checks pass over them because their colour
    // is a blend.
    int32_t plain = draw(-1);
    Rect plain_rect = invalidated.at(0).r;
    auto ink = [&](int32_t x, int32_t y) {
        return pixel(plain, x, y) == std::vector<int>{255, 255, 255};
    };
    auto paper = [&](int32_t x, int32_t y) {
        return pixel(plain, x, y) == std::vector<int>{0, 0, 0};
    };
    for (const Case& c : cases) {
        int32_t p = draw(c.effect);
        EXPECT_EQ(invalidated.at(0).r.width, plain_rect.width + c.grow_w);
        EXPECT_EQ(invalidated.at(0).r.height, plain_rect.height + c.grow_h);
        uint32_t f = uint32_t(c.effect) & 0xFFFFFF;
        std::vector<int> colour = {int(f >> 16), int((f >> 8) & 0xFF), int(f & 0xFF)};
        size_t checked = 0;
        // The offsets reach at most 2 pixels, so this margin keeps the lookups inside the page of
        // 120 by 40.
        for (int32_t y = 2; y < 38; ++y) {
            for (int32_t x = 2; x < 118; ++x) {
                if (!ink(x, y)) {
                    continue;
                }
                for (auto [dx, dy] : c.offsets) {
                    if (paper(x + dx, y + dy)) {
                        EXPECT_EQ(pixel(p, x + dx, y + dy), colour) << c.effect;
                        ++checked;
                    }
                }
            }
        }
        // Without this the test would pass even if the loops had found no pixel to compare.
        EXPECT_GT(checked, 20u) << c.effect;
        EXPECT_EQ(pixel(p, 1, 1), (std::vector<int>{0, 0, 0})) << "beyond every pass";
    }
}

// Kind 4 follows the player's switches: the shadow (0x505050 over black), the
// outline, and the bold stroke one pixel to the right in the text colour.
TEST_F(TextTest, UserStyledTextFollowsThePlayersSwitches) {
    auto draw = [&](int32_t shadow, int32_t bold) {
        user_settings = {{"FontShadow", shadow}, {"Fuchidori", 0}, {"FontBold", bold}};
        int32_t p = page(120, 40);
        g.front_page = p;
        call("font_set", {"ＭＳ ゴシック", 20});
        call("font_color", {0x00FFFFFF, 0x04000000});
        call("fontout_locate", {p, 10, 10});
        call("fontout", {"田口"});
        return p;
    };
    auto count = [&](int32_t p, std::vector<int> colour) {
        int n = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 120; ++x) {
                n += pixel(p, x, y) == colour;
            }
        }
        return n;
    };
    const std::vector<int> white = {255, 255, 255}, shadow = {0x50, 0x50, 0x50};
    int32_t plain = draw(0, 0), shadowed = draw(1, 0), bold = draw(0, 1);
    EXPECT_EQ(count(plain, shadow), 0);
    EXPECT_GT(count(shadowed, shadow), 10);
    EXPECT_GT(count(bold, white), count(plain, white));
    // The settings are still those of the last drawing, draw(0, 1), so the shadow reads as 0 and
    // bold as 1.
    EXPECT_EQ(call("font_get_shadow", {}), 0);
    EXPECT_EQ(call("font_get_bold", {}), 1);
    user_settings.clear();
    EXPECT_EQ(call("font_get_anti", {}), 1) << "the default";
    EXPECT_EQ(call("font_get_fuchidori", {}), 1) << "the default";
}

TEST_F(TextTest, PensOfImpossibleSizesDrawNothing) {
    int32_t p = page(64, 32);
    g.front_page = p;
    // The second value is the size and the third the width: zero, negative and huge sizes come
    // first, then a usable size with a zero and a huge width.
    const std::vector<Arg> cases[] = {
        {"ＭＳ ゴシック", 0},
        {"ＭＳ ゴシック", -20},
        {"ＭＳ ゴシック", 100000},
        {"ＭＳ ゴシック", 20, 0},
        {"ＭＳ ゴシック", 20, 2000000000},
    };
    for (const std::vector<Arg>& args : cases) {
        call("font_set", args);
        // Puts the pen back to x = 0, so the check below would notice if the refused text had
        // moved it.
        call("fontout_locate", {p, 0, 0});
        invalidated.clear();
        call("fontout", {"字"});
        EXPECT_TRUE(invalidated.empty()) << args[1].i;
        EXPECT_EQ(the_pen().x, 0);
        EXPECT_EQ(bytes_of(p), std::vector<uint8_t>(bytes_of(p).size(), 0));
    }
}

TEST(FaceResolver, WindowsFacesStandForFreeOnesAndThePlayersChoiceWins) {
    FaceResolver faces;
    const std::pair<const char*, const char*> cases[] = {{"ＭＳ ゴシック", "IPAGothic"},
                                                         {"MS Mincho", "IPAMincho"},
                                                         {"ＭＳ Ｐゴシック", "IPAPGothic"},
                                                         {"Some Font", "Some Font"}};
    for (const auto& [face, family] : cases) {
        EXPECT_EQ(faces.family_of(to_cp932_or_raw(face)), family) << face;
    }
    faces.substitute("ＭＳ 明朝", "Noto Serif CJK JP");
    faces.substitute("Some Font", "IPAMincho");
    EXPECT_EQ(faces.family_of(to_cp932_or_raw("ＭＳ 明朝")), "Noto Serif CJK JP");
    const std::string& substituted = faces.resolve(to_cp932_or_raw("Some Font")).path;
    EXPECT_FALSE(substituted.empty());
    // Both names must end at the same font file, which shows that resolve follows the substitution
    // too and not just family_of.
    EXPECT_EQ(substituted, faces.resolve("IPAMincho").path);
}

} // namespace
} // namespace tovrel::test
