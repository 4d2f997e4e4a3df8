/*
 * Encodes blue-green-red rows as a PNG, writes it to a temporary file, reads that back and
 * compares the pixels. One loop takes the sizes, paddings and fillings through this path, reusing
 * the same file. A null picture is tried last and needs no file.
 */
#include "platform/window_png.h"
#include "rgb_png.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace tovrel {
namespace {

// Padded blue-green-red rows, flat or noise (which does not compress, so the
// one-pass buffer must hold it), come back as the same red-green-blue pixels.
TEST(WindowPng, RowsComeBackAsTheirPixels) {
    struct Case {
        int32_t width, height;
        uint32_t padding;
        bool noise;
    };
    const Case cases[] = {
        {1, 1, 0, false}, {3, 2, 3, true}, {257, 130, 5, true}, {800, 600, 0, false}};
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / "tovrel_window_png_test.png";
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        // Width 3 with padding 3 makes rows of 12 bytes, 9 of them pixels. Noise fills the padding
        // too, so an encoder that took it for pixels would fail the comparison.
        uint32_t stride = uint32_t(c.width) * 3 + c.padding;
        std::vector<uint8_t> rows(size_t(stride) * size_t(c.height), 0x5a);
        if (c.noise) {
            for (uint8_t& b : rows) {
                b = uint8_t(random());
            }
        }
        std::vector<uint8_t> png = encode_bgr_png(rows.data(), c.width, c.height, stride);
        ASSERT_FALSE(png.empty()) << c.width;
        std::string error;
        ASSERT_TRUE(write_file_bytes(path.string(), png, error)) << error;
        test::Rgb got;
        ASSERT_TRUE(test::read_rgb_png(path, got)) << c.width;
        ASSERT_EQ(got.width, c.width);
        ASSERT_EQ(got.height, c.height);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const uint8_t* bgr = &rows[size_t(y) * stride + size_t(x) * 3];
                const uint8_t* rgb = &got.pixels[(size_t(y) * size_t(c.width) + size_t(x)) * 3];
                ASSERT_EQ(rgb[0], bgr[2]) << c.width << " " << x << "," << y;
                ASSERT_EQ(rgb[1], bgr[1]);
                ASSERT_EQ(rgb[2], bgr[0]);
            }
        }
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(encode_bgr_png(nullptr, 4, 4, 12).empty());
}

} // namespace
} // namespace tovrel
