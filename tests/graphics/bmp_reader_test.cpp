/*
 * Builds small BMP files in memory and checks what read_bmp makes of them. make_bmp turns a recipe
 * into bytes whose pixel values follow from their coordinates, so each test can work out by hand
 * what a decoded pixel must be. The tests cover both row orders, colour tables, the fourth byte of
 * 32-bit pixels, and damaged or truncated input. Since the file header's pixel offset at byte 10
 * stays zero, the reads that succeed must find the pixels from the information header and the
 * table length.
 */
#include "base/le.h"
#include "graphics/bmp_reader.h"

#include <gtest/gtest.h>
#include <vector>

namespace tovrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Filled by position in the tests, so the field order matters: {6, -2, 8, 0, 124} is a top-down 6
// x 2 picture of 8 bits with a full table and a 124-byte header.
struct BmpRecipe {
    int32_t width;
    int32_t height; // negative: rows stored top-down
    int bits;
    uint32_t colours_used = 0;
    uint32_t info_size = 40;
};

// Pixel (x, y) of the picture (y from the top) has bytes x, y, x + y, and for
// 32 bits a fourth byte alpha(x, y). An 8-bit pixel is x + 2y.
template <typename Alpha> Bytes make_bmp(const BmpRecipe& s, Alpha alpha) {
    const int32_t h = s.height < 0 ? -s.height : s.height;
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and a
    // stride of 16.
    const size_t stride = (size_t(s.width) * size_t(s.bits / 8) + 3) / 4 * 4;
    // A count of 0 means a full table of 256 entries at 8 bits and no table at other depths.
    size_t colours = s.colours_used ? s.colours_used : s.bits == 8 ? 256 : 0;
    Bytes f(14 + s.info_size + 4 * colours + stride * size_t(h), 0);
    f[0] = 'B';
    f[1] = 'M';
    store_u32le(&f[2], uint32_t(f.size()));
    store_u32le(&f[14], s.info_size);
    store_u32le(&f[18], uint32_t(s.width));
    store_u32le(&f[22], uint32_t(s.height));
    store_u16le(&f[26], 1);
    store_u16le(&f[28], uint16_t(s.bits));
    store_u32le(&f[14 + 32], s.colours_used);
    for (size_t i = 0; i < colours; ++i) {
        uint8_t* e = &f[14 + s.info_size + 4 * i];
        e[0] = uint8_t(i);
        e[1] = uint8_t(i / 2);
        e[2] = uint8_t(255 - i);
        // Nonzero on purpose: the palette check below expects 0 here, so a reader that copied this
        // byte would fail.
        e[3] = 99;
    }
    uint8_t* pixels = &f[14 + s.info_size + 4 * colours];
    for (int32_t y = 0; y < h; ++y) {
        // With a positive height the top row is stored last: for h = 3, y = 0 goes to stored row
        // 2.
        uint8_t* row = pixels + stride * size_t(s.height < 0 ? y : h - 1 - y);
        for (int32_t x = 0; x < s.width; ++x) {
            if (s.bits == 8) {
                row[x] = uint8_t(x + 2 * y);
                continue;
            }
            uint8_t* px = row + size_t(x) * size_t(s.bits / 8);
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = uint8_t(x + y);
            if (s.bits == 32) {
                px[3] = alpha(x, y);
            }
        }
    }
    return f;
}

Bytes make_bmp(const BmpRecipe& s) {
    return make_bmp(s, [](int32_t, int32_t) { return uint8_t(0); });
}

TEST(BmpReader, TwentyFourBitsBothRowOrders) {
    for (int32_t height : {3, -3}) {
        SCOPED_TRACE(height);
        Bytes f = make_bmp({5, height, 24});
        DecodedPicture d;
        ASSERT_TRUE(read_bmp(f.data(), f.size(), d));
        EXPECT_FALSE(d.colour.is8bit);
        EXPECT_FALSE(d.alpha);
        ASSERT_EQ(d.colour.height, 3);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                const uint8_t* px = d.colour.row(y) + 3 * x;
                EXPECT_EQ(px[0], x);
                EXPECT_EQ(px[1], y);
                EXPECT_EQ(px[2], x + y);
            }
        }
    }
}

TEST(BmpReader, EightBitsWithShortColourTable) {
    Bytes f = make_bmp({6, 2, 8, 16});
    DecodedPicture d;
    ASSERT_TRUE(read_bmp(f.data(), f.size(), d));
    ASSERT_TRUE(d.colour.is8bit);
    EXPECT_EQ(d.colour.row(1)[3], 5);
    // The file's 16 entries, then the grey table that every 8-bit page starts with.
    EXPECT_EQ(d.colour.palette[4 * 15], 15);
    // Entry 15 was written as 15, 15 / 2 = 7 and 255 - 15 = 240.
    EXPECT_EQ(d.colour.palette[4 * 15 + 1], 7);
    EXPECT_EQ(d.colour.palette[4 * 15 + 2], 240);
    EXPECT_EQ(d.colour.palette[4 * 15 + 3], 0);
    EXPECT_EQ(d.colour.palette[4 * 16], 16);
    EXPECT_EQ(d.colour.palette[4 * 16 + 2], 16);
    // A larger information header moves the table and the pixels with it.
    Bytes v5 = make_bmp({6, -2, 8, 0, 124});
    ASSERT_TRUE(read_bmp(v5.data(), v5.size(), d));
    EXPECT_EQ(d.colour.row(1)[3], 5);
    // Entry 200 has 255 - 200 = 55 as its third byte; the grey table would give 200, so this
    // proves the file's own table was read.
    EXPECT_EQ(d.colour.palette[4 * 200 + 2], 55);
}

TEST(BmpReader, ThirtyTwoBitsAlpha) {
    Bytes opaque = make_bmp({4, 4, 32});
    DecodedPicture d;
    ASSERT_TRUE(read_bmp(opaque.data(), opaque.size(), d));
    EXPECT_FALSE(d.colour.is8bit);
    EXPECT_FALSE(d.alpha) << "a fourth byte of 0 everywhere counts as opaque";
    EXPECT_EQ(d.colour.row(2)[3 * 3 + 2], 5);

    Bytes with_alpha =
        make_bmp({4, -4, 32}, [](int32_t x, int32_t y) { return uint8_t(x * 60 + y); });
    ASSERT_TRUE(read_bmp(with_alpha.data(), with_alpha.size(), d));
    ASSERT_TRUE(d.alpha);
    EXPECT_TRUE(d.alpha->is8bit);
    EXPECT_EQ(d.alpha->row(0)[0], 255);
    // Alpha is stored inverted: the file's byte at (2, 3) is 2 * 60 + 3 = 123, which becomes 132,
    // and a file byte of 0 becomes 255.
    EXPECT_EQ(d.alpha->row(3)[2], 255 - 123);
    EXPECT_EQ(d.colour.row(3)[3 * 2 + 2], 5);
}

TEST(BmpReader, RefusesWhatItCannotRead) {
    Bytes good = make_bmp({3, 3, 24});
    DecodedPicture d;
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
    } damages[] = {
        {"no BM", 0, 'X'},
        {"16 bits", 28, 16},
        {"a small information header", 14, 12},
        {"zero width", 18, 0},
    };
    for (const auto& c : damages) {
        SCOPED_TRACE(c.what);
        Bytes f = good;
        f[c.at] = c.value;
        // The width fills bytes 18 to 21, so all four must be zero for a width of zero.
        if (c.at == 18) {
            f[19] = f[20] = f[21] = 0;
        }
        EXPECT_FALSE(read_bmp(f.data(), f.size(), d));
    }
    // The file is 14 + 40 + 3 * 12 = 90 bytes long. Cuts at 87 to 89 lose only the padding of the
    // last stored row and must still be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(read_bmp(good.data(), cut, d)) << cut;
    }
    Bytes huge_table = make_bmp({3, 3, 8, 5});
    // A table of this many 4-byte entries runs far past the buffer, and its size would wrap in
    // 32-bit arithmetic.
    store_u32le(&huge_table[14 + 32], 0xFFFFFFFF);
    EXPECT_FALSE(read_bmp(huge_table.data(), huge_table.size(), d));
}

} // namespace
} // namespace tovrel
