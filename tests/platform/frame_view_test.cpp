/*
 * Presents small frames to the headless window and reads single bytes of its image back. The image
 * persists between frames, so each check depends on what earlier presents painted. A second test
 * writes the window image to a PNG file and covers the cases where that must fail.
 */
#include "platform/frame_view.h"
#include "platform/headless/headless_platform.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace tovrel {
namespace {

// A 2 x 2 picture of distinct pixels.
const std::vector<uint8_t> kPicture = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};

// Rows hold two pixels of three bytes and two bytes of padding, hence the stride of 8. The view
// only points into kPicture and rects, so rects must live until present() returns.
FrameView picture_at(int32_t x, int32_t y, bool bordered, const std::vector<WindowRect>& rects) {
    FrameView f;
    f.pixels = kPicture.data();
    f.width = 2;
    f.height = 2;
    f.stride = 8;
    f.image_x = x;
    f.image_y = y;
    f.bordered = bordered;
    f.grey_top = y + 2;
    f.grey_width = x + 2;
    f.changed = rects.data();
    f.changed_count = rects.size();
    return f;
}

// The window image has three bytes per pixel and no padding between rows.
int first_byte(const HeadlessPlatform& p, int32_t x, int32_t y) {
    return p.window_image()[size_t(y) * size_t(p.window_width()) * 3 + size_t(x) * 3];
}

TEST(FrameView, HeadlessWindowKeepsPaintedRectanglesOnly) {
    HeadlessPlatform p(nullptr);
    ASSERT_TRUE(p.create_window("t", 4, 4));
    // Covers columns 0 and 1 only, while the picture at (1, 1) covers columns 1 and 2. Its right
    // column, which starts with 4, must therefore stay unpainted.
    std::vector<WindowRect> left{{0, 0, 2, 4}};
    p.present(picture_at(1, 1, false, left));
    EXPECT_EQ(first_byte(p, 1, 1), 1);
    EXPECT_EQ(first_byte(p, 1, 2), 7);
    EXPECT_EQ(first_byte(p, 2, 1), 0); // not in a changed rectangle
    EXPECT_EQ(first_byte(p, 0, 3), 192);
    EXPECT_EQ(first_byte(p, 0, 0), 0);
    // Reaches past the window on all sides, so present() has to clip it. With the border on, the
    // spot that was grey (192) turns black.
    std::vector<WindowRect> all{{-5, -5, 100, 100}};
    p.present(picture_at(1, 1, true, all));
    EXPECT_EQ(first_byte(p, 2, 2), 10);
    EXPECT_EQ(first_byte(p, 0, 3), 0);
    // A view without pixels paints the changed area white.
    FrameView nothing;
    nothing.changed = all.data();
    nothing.changed_count = 1;
    p.present(nothing);
    EXPECT_EQ(first_byte(p, 2, 2), 255);
    EXPECT_EQ(p.frames_presented(), 3u);
}

TEST(FrameView, WindowImageIsWrittenAsPng) {
    HeadlessPlatform p(nullptr);
    std::string error;
    std::filesystem::path path = std::filesystem::temp_directory_path() / "tovrel_frame_test.png";
    // There is no image to write before a window exists.
    EXPECT_FALSE(p.write_window_png(path.string(), error));
    ASSERT_TRUE(p.create_window("t", 3, 2));
    ASSERT_TRUE(p.write_window_png(path.string(), error)) << error;
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // A PNG file starts with the byte 0x89 followed by the letters PNG.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    std::filesystem::remove(path);
    EXPECT_FALSE(p.write_window_png("/nonexistent-dir/x.png", error));
}

} // namespace
} // namespace tovrel
