/*
 * Checks the script calls that copy a rectangle while resizing, turning or pixelating it:
 * grp_modcopy by nearest neighbour, grp_modify_copy by angle and scale, make_mosaic by averaged
 * blocks. Source pages hold their own coordinates as colours, so a destination pixel tells which
 * source pixel it came from. The third channel starts at 100, which keeps source pixel (0, 0)
 * distinct from the black of an unwritten one.
 */
#include "graphics_fixture.h"

namespace tovrel::test {
namespace {

class ScaledCopyCalls : public GraphicsTest {
  protected:
    // A page whose pixel (x, y) is (x, y, 100 + x + 10 y).
    int32_t numbered(int32_t w, int32_t h) {
        int32_t p = page(w, h);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                set_pixel(p, x, y, {x, y, 100 + x + 10 * y});
            }
        }
        return p;
    }
};

std::vector<int> px(int x, int y) {
    return {x, y, 100 + x + 10 * y};
}

TEST_F(ScaledCopyCalls, ModcopyShrinksAndEnlargesByNearestNeighbour) {
    int32_t src = numbered(4, 2);
    int32_t dst = page(8, 4);
    // Halving takes the source at the middle of each destination pixel: (0 + 0.5) * 2 = 1 and (1 +
    // 0.5) * 2 = 3, hence columns 1 and 3 of row 1.
    call("grp_modcopy", {src, 0, 0, 4, 2, dst, 0, 0, 2, 1});
    EXPECT_EQ(pixel(dst, 0, 0), px(1, 1));
    EXPECT_EQ(pixel(dst, 1, 0), px(3, 1));
    EXPECT_EQ(pixel(dst, 2, 0), (std::vector<int>{0, 0, 0}));

    int32_t big = page(8, 4);
    call("grp_modcopy", {src, 0, 0, 2, 2, big, 0, 0, 4, 4});
    // The same rule enlarging: (x + 0.5) / 2 gives 0.25, 0.75, 1.25 and 1.75, cut down to 0, 0, 1
    // and 1.
    const int expected_columns[] = {0, 0, 1, 1};
    const int expected_rows[] = {0, 0, 1, 1};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(big, x, y), px(expected_columns[x], expected_rows[y])) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(big, 4, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(invalidated.back().r, (Rect{0, 0, 4, 4}));
}

TEST_F(ScaledCopyCalls, ModcopyClipsBothRectanglesInProportion) {
    int32_t src = numbered(4, 1);
    int32_t dst = page(8, 1);
    // Source columns -2 and -1 are outside: the destination loses its first half.
    call("grp_modcopy", {src, -2, 0, 4, 1, dst, 0, 0, 8, 1});
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pixel(dst, x, 0), (std::vector<int>{0, 0, 0})) << x;
    }
    // Each source column spans 8 / 4 = 2 pixels, so columns 0 and 1 keep the places they would
    // have had without clipping.
    EXPECT_EQ(pixel(dst, 4, 0), px(0, 0));
    EXPECT_EQ(pixel(dst, 5, 0), px(0, 0));
    EXPECT_EQ(pixel(dst, 6, 0), px(1, 0));
    EXPECT_EQ(pixel(dst, 7, 0), px(1, 0));

    int32_t small = page(2, 1);
    // Destination columns -2 and -1 are outside: the source loses its first column.
    call("grp_modcopy", {src, 0, 0, 2, 1, small, -2, 0, 4, 1});
    EXPECT_EQ(pixel(small, 0, 0), px(1, 0));
    EXPECT_EQ(pixel(small, 1, 0), px(1, 0));
    EXPECT_TRUE(reports.empty());
}

TEST_F(ScaledCopyCalls, ModifyCopyAtAFullTurnIsACentredPlainCopy) {
    int32_t src = numbered(2, 2);
    int32_t dst = call("page_create_withalfa", {4, 4});
    // The marker 9 shows which alpha bytes the call touches: copied pixels get 0, the rest keep 9.
    fill_bytes(at(dst).alpha, [](size_t) { return 9; });
    call("grp_modify_copy", {src, 0, 0, 2, 2, dst, 0, 0, 4, 4, 360.0, 1.0, 1.0});
    // A 2 x 2 picture in a 4 x 4 rectangle starts at (4 - 2) / 2 = 1, and only those pixels are
    // invalidated.
    EXPECT_EQ(pixel(dst, 1, 1), px(0, 0));
    EXPECT_EQ(pixel(dst, 2, 2), px(1, 1));
    EXPECT_EQ(pixel(dst, 0, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(at(dst).alpha, 1, 1), std::vector<int>{0});
    EXPECT_EQ(pixel(at(dst).alpha, 0, 0), std::vector<int>{9});
    EXPECT_EQ(invalidated.back().r, (Rect{1, 1, 2, 2}));
}

TEST_F(ScaledCopyCalls, ModifyCopyByNinetyDegreesTurnsClockwise) {
    int32_t src = numbered(2, 1);
    int32_t dst = page(4, 4);
    call("grp_modify_copy", {src, 0, 0, 2, 1, dst, 0, 0, 4, 4, 90.0, 1.0, 1.0});
    int written = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            written += pixel(dst, x, y) != std::vector<int>{0, 0, 0};
        }
    }
    // Counting the written pixels catches strays. The left source pixel ends up on top, the right
    // one below it.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(pixel(dst, 2, 1), px(0, 0));
    EXPECT_EQ(pixel(dst, 2, 2), px(1, 0));
}

TEST_F(ScaledCopyCalls, ModifyCopyIgnoresScalesNearZeroAndTwentyFourToEightBit) {
    int32_t src = numbered(2, 2);
    int32_t dst = page(4, 4);
    // A scale of 0.001 on one axis is enough for the call to draw nothing, and neither call makes
    // a report.
    call("grp_modify_copy", {src, 0, 0, 2, 2, dst, 0, 0, 4, 4, 0.0, 0.001, 1.0});
    call("grp_modify_copy", {src, 0, 0, 2, 2, page(4, 4, true), 0, 0, 4, 4, 0.0, 1.0, 1.0});
    EXPECT_EQ(bytes_of(dst), std::vector<uint8_t>(bytes_of(dst).size(), 0));
    EXPECT_TRUE(reports.empty());
}

TEST_F(ScaledCopyCalls, ModifyCopyScalesThroughTheBilinearScaler) {
    int32_t src = numbered(2, 2);
    int32_t dst = page(4, 4);
    call("grp_modify_copy", {src, 0, 0, 2, 2, dst, 0, 0, 4, 4, 0.0, 2.0, 2.0});
    // The scaler leaves the outermost pixels unwritten when 2 x 2 is doubled to 4 x 4, so the
    // corners stay black.
    EXPECT_NE(pixel(dst, 1, 1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(dst, 0, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(dst, 3, 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(ScaledCopyCalls, MosaicOfBlockSizeOneCopiesTheSource) {
    int32_t src = numbered(5, 4);
    int32_t dst = page(5, 4);
    call("make_mosaic", {src, 0, 0, 5, 4, dst, 0, 0, 1});
    EXPECT_EQ(bytes_of(dst), bytes_of(src));
}

TEST_F(ScaledCopyCalls, MosaicBlocksAreCentredAndOneColourEach) {
    int32_t src = numbered(6, 1);
    int32_t dst = page(6, 1);
    // 6 mod 4 = 2: blocks cover columns 0, 1-4 and 5.
    call("make_mosaic", {src, 0, 0, 6, 1, dst, 0, 0, 4});
    EXPECT_EQ(pixel(dst, 0, 0), px(0, 0));
    EXPECT_EQ(pixel(dst, 5, 0), px(5, 0));
    for (int x = 2; x <= 4; ++x) {
        EXPECT_EQ(pixel(dst, x, 0), pixel(dst, 1, 0));
    }
    std::vector<int> block = pixel(dst, 1, 0);
    // The source column is the first channel, so an average of samples from columns 1 to 4 must
    // lie between 1 and 4.
    EXPECT_GE(block[0], 1);
    EXPECT_LE(block[0], 4);

    call("make_mosaic", {page(2, 2, true), 0, 0, 2, 2, dst, 0, 0, 1});
    EXPECT_EQ(reports, std::vector<std::string>{"make_mosaic : 8Bitには対応していません"});
}

TEST_F(ScaledCopyCalls, MosaicSamplesRowThenColumnThreeTimesPerBlock) {
    int32_t src = numbered(2, 2);
    int32_t dst = page(2, 2);
    // One 2 x 2 block: samples (row 1, column 0), (row 0, column 1), (row 1, column 1).
    std::vector<int32_t> draws = {1, 0, 0, 1, 1, 1};
    size_t next = 0;
    // Draws come in pairs, row then column, three pairs to a block, so exactly six are used.
    g.hooks.random = [&] { return draws[next++]; };
    call("make_mosaic", {src, 0, 0, 2, 2, dst, 0, 0, 2});
    EXPECT_EQ(next, 6u);
    std::vector<int> sum(3, 0);
    for (auto [x, y] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
        for (int c = 0; c < 3; ++c) {
            sum[size_t(c)] += px(x, y)[size_t(c)];
        }
    }
    // The sums are 2, 2 and 110 + 101 + 111 = 322, and whole division gives the colour {0, 0,
    // 107}.
    std::vector<int> expected = {sum[0] / 3, sum[1] / 3, sum[2] / 3};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(pixel(dst, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(ScaledCopyCalls, MosaicTakesABlockSizeBelowOneAsOne) {
    int32_t src = numbered(3, 3);
    int32_t dst = page(3, 3);
    // Size 0 must give the same bytes as size 1, a plain copy.
    call("make_mosaic", {src, 0, 0, 3, 3, dst, 0, 0, 0});
    EXPECT_EQ(bytes_of(dst), bytes_of(src));
}

} // namespace
} // namespace tovrel::test
