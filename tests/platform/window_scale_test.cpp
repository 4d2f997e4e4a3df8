/*
 * Checks the scaling arithmetic without opening a window. A layout computed from picture size,
 * window size and mode is the input to the rest: mouse mapping both ways, the scaler's weights and
 * the area to repaint.
 */
#include "platform/window_scale.h"

#include <gtest/gtest.h>
#include <vector>

namespace tovrel {
namespace {

// Fit takes the smaller of 2560/800 = 3.2 and 1600/600 = 2.67, giving a width of 2133 and a left
// margin of 427/2 = 213. Integer rounds the factor down to 2, giving 1600 x 1200 with margins of
// 480 and 200.
TEST(WindowScale, LayoutOfEachMode) {
    struct Case {
        ScaleMode mode;
        WindowRect target;
    };
    // 800 x 600 in a 2560 x 1600 window.
    for (Case c : {Case{ScaleMode::Fit, {213, 0, 2133, 1600}},
                   Case{ScaleMode::Integer, {480, 200, 1600, 1200}},
                   Case{ScaleMode::Stretch, {0, 0, 2560, 1600}}}) {
        PictureLayout l = layout_picture(c.mode, 800, 600, 2560, 1600);
        EXPECT_EQ(l.target.x, c.target.x) << scale_mode_name(c.mode);
        EXPECT_EQ(l.target.y, c.target.y) << scale_mode_name(c.mode);
        EXPECT_EQ(l.target.width, c.target.width) << scale_mode_name(c.mode);
        EXPECT_EQ(l.target.height, c.target.height) << scale_mode_name(c.mode);
    }
    // A window smaller than the picture: integer falls back to fit.
    EXPECT_EQ(layout_picture(ScaleMode::Integer, 800, 600, 400, 400).target.height, 300);
}

TEST(WindowScale, MousePositionsMapBackToPicturePixels) {
    struct Case {
        ScaleMode mode;
        int32_t wx, wy, px, py;
    };
    // Positions round down, also left of the picture: 479 is half a pixel before the edge and
    // gives -1, where truncation would give 0. In Fit, (100 - 213) * 800 / 2133 is -42.4 and gives
    // -43.
    for (Case c :
         {Case{ScaleMode::Integer, 480, 200, 0, 0}, Case{ScaleMode::Integer, 481, 201, 0, 0},
          Case{ScaleMode::Integer, 482, 203, 1, 1}, Case{ScaleMode::Integer, 2079, 1399, 799, 599},
          Case{ScaleMode::Integer, 479, 199, -1, -1},
          Case{ScaleMode::Stretch, 2559, 1599, 799, 599},
          Case{ScaleMode::Stretch, 1280, 800, 400, 300}, Case{ScaleMode::Fit, 213, 0, 0, 0},
          Case{ScaleMode::Fit, 2345, 1599, 799, 599}, Case{ScaleMode::Fit, 100, 800, -43, 300}}) {
        PictureLayout l = layout_picture(c.mode, 800, 600, 2560, 1600);
        int32_t px = 0, py = 0;
        window_to_picture(l, c.wx, c.wy, px, py);
        EXPECT_EQ(px, c.px) << scale_mode_name(c.mode) << " " << c.wx;
        EXPECT_EQ(py, c.py) << scale_mode_name(c.mode) << " " << c.wy;
        // And back: the window pixel in the middle of the picture pixel maps to it.
        int32_t wx = 0, wy = 0;
        picture_to_window(l, px, py, wx, wy);
        window_to_picture(l, wx, wy, px, py);
        EXPECT_EQ(px, c.px) << scale_mode_name(c.mode);
        EXPECT_EQ(py, c.py) << scale_mode_name(c.mode);
    }
}

// A 2 x 1 picture, black and white, stretched by whole and by broken factors.
TEST(WindowScale, SharpBilinearKeepsWholePixelsAndBlendsOnlyTheSeam) {
    // Two 3-byte pixels and two bytes of padding, matching the row stride of 8 passed below.
    const uint8_t picture[] = {0, 0, 0, 255, 255, 255, 0, 0};
    struct Case {
        int32_t width;
        std::vector<uint32_t> blue;
    };
    // At width 6 the seam falls between pixels 2 and 3. At width 5 the factor is 2.5, so the seam
    // cuts pixel 2 in half and it becomes 128.
    for (const Case& c : {Case{6, {0, 0, 0, 255, 255, 255}}, Case{5, {0, 0, 128, 255, 255}}}) {
        WindowScaler s;
        s.prepare(layout_picture(ScaleMode::Stretch, 2, 1, c.width, 1));
        std::vector<uint32_t> out(size_t(c.width), 0);
        s.scale(picture, 8, out.data(), uint32_t(c.width), {0, 0, c.width, 1});
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(double(out[i] & 0xFF), double(c.blue[i]), 1.0) << c.width << " " << i;
            EXPECT_EQ(out[i] >> 24, 0xFFu);
        }
    }
}

TEST(WindowScale, ARowWidensToOpaque32BitPixels) {
    const uint8_t row[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint32_t out[3] = {};
    // The first byte of a pixel lands in the lowest bits: 1, 2, 3 becomes 0x030201 under an opaque
    // top byte.
    widen_row(row, out, 3);
    EXPECT_EQ(out[0], 0xFF030201u);
    EXPECT_EQ(out[1], 0xFF060504u);
    EXPECT_EQ(out[2], 0xFF090807u);
}

TEST(WindowScale, AChangedRectangleReachesTheWindowPixelsItFeeds) {
    PictureLayout l = layout_picture(ScaleMode::Integer, 800, 600, 2560, 1600);
    WindowRect w = picture_rect_to_window(l, {100, 100, 100, 100});
    // The area grows by one picture pixel on each side, because blending lets a pixel affect its
    // neighbours' window pixels: it starts at 99 * 2 = 198 and is 102 * 2 = 204 wide.
    EXPECT_EQ(w.x, 480 + 198);
    EXPECT_EQ(w.y, 200 + 198);
    EXPECT_EQ(w.width, 204);
    EXPECT_EQ(w.height, 204);
}

} // namespace
} // namespace tovrel
