/*
 * Feeds PNGs built in memory to the reader and checks colours, transparency and result codes. A
 * recipe gets its pixels from one formula, the fixture encodes it, and the tests calculate the
 * expected value of a pixel from the same formula. The reader returns colour as blue, green, red
 * and transparency as a separate 8-bit picture of inverted alpha, so expectations swap the
 * channels and subtract alpha from 255.
 */
#include "graphics/png_reader.h"
#include "png_fixture.h"

#include <gtest/gtest.h>
#include <png.h>

namespace tovrel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::PngRecipe;

// Within the 7x5 default size no two pixels share a value in one channel, so a colour key taken
// from one pixel matches that pixel alone. For example, (2, 1) gives 39 and its neighbour (3, 1)
// gives 56.
uint8_t sample(int x, int y, int channel) {
    return uint8_t(x * 17 + y * 5 + channel * 40);
}

// Counts the bytes per pixel at 8 bits per channel. A palette picture stores one index, and RGB
// with alpha falls to the default.
int channels_of(int colour_type) {
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

PngRecipe recipe_of(int colour_type, int w = 7, int h = 5, bool adam7 = false) {
    PngRecipe s;
    s.width = w;
    s.height = h;
    s.colour_type = colour_type;
    s.adam7 = adam7;
    const int n = channels_of(colour_type);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < n; ++c) {
                // Palette indices cycle through 0 to 5, matching the six entries added below; a
                // larger index would have no colour.
                s.rows.push_back(colour_type == PNG_COLOR_TYPE_PALETTE ? uint8_t((x + y) % 6)
                                                                       : sample(x, y, c));
            }
        }
    }
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 6; ++i) {
            s.palette.insert(s.palette.end(), {uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i)});
        }
    }
    return s;
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a mismatch
// the caller still receives the picture, so tests assert alpha before they read it.
DecodedPicture decode(const Bytes& file, TPngResult expected = TPngResult::Decoded) {
    DecodedPicture d;
    EXPECT_EQ(read_png(file.data(), file.size(), d), expected);
    return d;
}

// Blue, green, red of pixel (x, y) of a 24-bit picture.
std::array<uint8_t, 3> bgr(const PictureImage& p, int x, int y) {
    const uint8_t* px = p.row(y) + 3 * x;
    return {px[0], px[1], px[2]};
}

TEST(PngReader, EveryColourTypeAndItsTransparency) {
    // Both passes must meet identical expectations, since interlacing changes only the order in
    // which pixels are stored.
    for (bool adam7 : {false, true}) {
        SCOPED_TRACE(adam7 ? "Adam7" : "not interlaced");
        DecodedPicture rgb = decode(test::make_png(recipe_of(PNG_COLOR_TYPE_RGB, 7, 5, adam7)));
        EXPECT_FALSE(rgb.alpha);
        EXPECT_EQ(bgr(rgb.colour, 3, 4),
                  (std::array<uint8_t, 3>{sample(3, 4, 2), sample(3, 4, 1), sample(3, 4, 0)}));

        PngRecipe keyed = recipe_of(PNG_COLOR_TYPE_RGB, 7, 5, adam7);
        // The key is the colour of pixel (2, 1), so that pixel becomes fully transparent, 255,
        // while its neighbour stays 0.
        keyed.trns_colour = true;
        keyed.trns_red = sample(2, 1, 0);
        keyed.trns_green = sample(2, 1, 1);
        keyed.trns_blue = sample(2, 1, 2);
        DecodedPicture k = decode(test::make_png(keyed));
        ASSERT_TRUE(k.alpha);
        EXPECT_EQ(k.alpha->row(1)[2], 255);
        EXPECT_EQ(k.alpha->row(1)[3], 0);

        DecodedPicture rgba =
            decode(test::make_png(recipe_of(PNG_COLOR_TYPE_RGB_ALPHA, 7, 5, adam7)));
        ASSERT_TRUE(rgba.alpha);
        // sample(6, 4, 3) is 102 + 20 + 120 = 242, so the inverted value is 13.
        EXPECT_EQ(rgba.alpha->row(4)[6], 255 - sample(6, 4, 3));
        EXPECT_EQ(bgr(rgba.colour, 6, 4)[0], sample(6, 4, 2));

        PngRecipe pal = recipe_of(PNG_COLOR_TYPE_PALETTE, 7, 5, adam7);
        DecodedPicture p = decode(test::make_png(pal));
        EXPECT_FALSE(p.alpha);
        EXPECT_EQ(bgr(p.colour, 4, 1), (std::array<uint8_t, 3>{150, 100, 50})); // index 5
        // Covers only indices 0 to 2 of six; the entries without an alpha count as opaque and give
        // 0.
        pal.trns_alpha = {0, 100, 255};
        DecodedPicture pt = decode(test::make_png(pal));
        ASSERT_TRUE(pt.alpha);
        EXPECT_EQ(pt.alpha->row(0)[0], 255); // index 0
        EXPECT_EQ(pt.alpha->row(0)[1], 155); // index 1
        EXPECT_EQ(pt.alpha->row(1)[1], 0);   // index 2
        EXPECT_EQ(pt.alpha->row(2)[2], 0);   // index 4: past the tRNS entries
        EXPECT_TRUE(pt.alpha->is8bit);
        EXPECT_EQ(pt.alpha->palette[4 * 77], 77); // grey table

        PngRecipe grey = recipe_of(PNG_COLOR_TYPE_GRAY, 7, 5, adam7);
        grey.trns_colour = true;
        grey.trns_gray = sample(5, 2, 0);
        DecodedPicture g = decode(test::make_png(grey));
        // A grey value is copied into blue, green and red alike.
        EXPECT_EQ(bgr(g.colour, 1, 3),
                  (std::array<uint8_t, 3>{sample(1, 3, 0), sample(1, 3, 0), sample(1, 3, 0)}));
        ASSERT_TRUE(g.alpha);
        EXPECT_EQ(g.alpha->row(2)[5], 255);
        EXPECT_EQ(g.alpha->row(2)[4], 0);

        DecodedPicture ga =
            decode(test::make_png(recipe_of(PNG_COLOR_TYPE_GRAY_ALPHA, 7, 5, adam7)));
        ASSERT_TRUE(ga.alpha);
        EXPECT_EQ(ga.alpha->row(3)[2], 255 - sample(2, 3, 1));
        EXPECT_EQ(bgr(ga.colour, 2, 3)[1], sample(2, 3, 0));
    }
}

TEST(PngReader, Adam7GivesTheSamePixels) {
    // Small sizes leave some Adam7 passes without pixels: 1x1 uses only the first, and 2x3 skips
    // passes two to four.
    for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {13, 9}, {64, 33}}) {
        SCOPED_TRACE(w * 1000 + h);
        DecodedPicture plain = decode(test::make_png(recipe_of(PNG_COLOR_TYPE_RGB_ALPHA, w, h)));
        DecodedPicture laced =
            decode(test::make_png(recipe_of(PNG_COLOR_TYPE_RGB_ALPHA, w, h, true)));
        EXPECT_EQ(plain.colour.pixels, laced.colour.pixels);
        ASSERT_TRUE(plain.alpha && laced.alpha);
        EXPECT_EQ(plain.alpha->pixels, laced.alpha->pixels);
    }
}

TEST(PngReader, ResultCodes) {
    PngRecipe deep = recipe_of(PNG_COLOR_TYPE_RGB);
    deep.bit_depth = 16;
    // Sixteen bits double each sample, so the rows must grow to match or libpng would read past
    // them.
    deep.rows.resize(deep.rows.size() * 2);
    decode(test::make_png(deep), TPngResult::UnsupportedBitDepth);

    PngRecipe small = recipe_of(PNG_COLOR_TYPE_PALETTE, 8, 2);
    small.bit_depth = 4;
    // Eight 4-bit pixels pack into 4 bytes, so two rows need 8. The kept bytes are at most 5, so
    // both halves of each stay valid indices.
    small.rows.resize(8);
    decode(test::make_png(small), TPngResult::UnsupportedBitDepth);

    Bytes good = test::make_png(recipe_of(PNG_COLOR_TYPE_RGB, 40, 30));
    // Keeps the signature and header intact but ends the file halfway.
    decode(Bytes(good.begin(), good.begin() + long(good.size() / 2)), TPngResult::ReadError);
    decode(Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g', 0, 0}, TPngResult::ReadError);
    decode(Bytes{}, TPngResult::ReadError);
    Bytes corrupt = good;
    // PNG chunks carry a CRC, so even one altered byte can be detected.
    corrupt[good.size() / 2] ^= 0x55;
    decode(corrupt, TPngResult::ReadError);
}

TEST(PngReader, IndexedReadingKeepsIndicesAndColours) {
    PngRecipe pal = recipe_of(PNG_COLOR_TYPE_PALETTE, 9, 4);
    Bytes file = test::make_png(pal);
    PictureImage p;
    ASSERT_EQ(read_png_indexed(file.data(), file.size(), p), TPngResult::Decoded);
    ASSERT_TRUE(p.is8bit);
    // (4 + 3) % 6 = 1: the index itself comes back, not its colour.
    EXPECT_EQ(p.row(3)[4], 1);
    // Entry 5 is stored as red 50, green 100, blue 150, and the palette puts blue first in entries
    // of four bytes.
    EXPECT_EQ(p.palette[4 * 5], 150);
    EXPECT_EQ(p.palette[4 * 5 + 2], 50);
    // Entries past the file's palette are 0.
    EXPECT_EQ(p.palette[4 * 6], 0);
    Bytes rgb = test::make_png(recipe_of(PNG_COLOR_TYPE_RGB));
    EXPECT_EQ(read_png_indexed(rgb.data(), rgb.size(), p), TPngResult::UnsupportedColourType);
}

} // namespace
} // namespace tovrel
