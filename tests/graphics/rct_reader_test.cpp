/*
 * Checks the RCT and RC8 decoders against hand-built byte streams, and the writers by reading
 * their output back. Two helpers put valid headers around chosen data, so each case can aim at a
 * single control byte or a single kind of damage. The data starts with one literal pixel, followed
 * by control bytes that either announce literals or copy pixels already decoded. Scrambling, base
 * names and the merging of difference pictures are checked at the end of that path.
 */
#include "base/le.h"
#include "graphics/rct_reader.h"
#include "graphics/rct_writer.h"
#include "picture_samples.h"

#include <gtest/gtest.h>
#include <vector>

namespace tovrel {
namespace {

using Bytes = std::vector<uint8_t>;

// The header is 20 bytes: signature, width, height and data size, little-endian. A signature
// ending in '1' adds a two-byte length and the base name before the data. The size fields are not
// checked, so damaged cases can pass zero or negative sides.
Bytes rct_file(const std::array<uint8_t, 8>& signature, int32_t w, int32_t h, const Bytes& data,
               const std::string& base = "") {
    Bytes f(signature.begin(), signature.end());
    f.resize(20);
    store_u32le(&f[8], uint32_t(w));
    store_u32le(&f[12], uint32_t(h));
    store_u32le(&f[16], uint32_t(data.size()));
    if (signature[7] == '1') {
        f.push_back(uint8_t(base.size()));
        f.push_back(uint8_t(base.size() >> 8));
        f.insert(f.end(), base.begin(), base.end());
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

Bytes rc8_file(int32_t w, int32_t h, const Bytes& data) {
    Bytes f(kRc8Signature.begin(), kRc8Signature.end());
    f.resize(kRc8HeaderSize);
    store_u32le(&f[8], uint32_t(w));
    store_u32le(&f[12], uint32_t(h));
    store_u32le(&f[16], uint32_t(data.size()));
    // The colour table follows the 20 header bytes with three bytes per entry. The channels differ
    // so that a swapped order would show: entry 10 is blue 10, green 245, red 7.
    for (int i = 0; i < 256; ++i) {
        f[20 + 3 * i] = uint8_t(i);           // blue
        f[20 + 3 * i + 1] = uint8_t(255 - i); // green
        f[20 + 3 * i + 2] = 7;                // red
    }
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// The pixels of a decoded 24-bit picture, packed, as bytes.
Bytes packed(const PictureImage& p) {
    Bytes out;
    for (int32_t y = 0; y < p.height; ++y) {
        // Leaves out the padding at the row ends, so expected values can be written as plain pixel
        // runs.
        out.insert(out.end(), p.row(y), p.row(y) + size_t(p.width) * (p.is8bit ? 1 : 3));
    }
    return out;
}

Bytes repeat(const Bytes& unit, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) {
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// One hand-made stream and its decoded pixels. In the RC8 test an empty expected list means that
// the data must be refused.
struct ControlCase {
    const char* what;
    int32_t width, height;
    Bytes data;
    Bytes expected;
};

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RctReader, ControlBytes) {
    const Bytes a = {1, 2, 3};
    Bytes distinct;
    for (int i = 0; i < 128; ++i) {
        distinct.insert(distinct.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)});
    }
    // A control byte with the top bit set copies: bits 2 to 6 choose where from, and the low two
    // bits give the length minus one, with 3 meaning a following uint16 plus 4. Thus 0x85 is index
    // 1 and two pixels. Without the top bit the byte plus one counts literal pixels, and 0x7F
    // takes a uint16 plus 128.
    const ControlCase cases[] = {
        {"0x80 copies one pixel from one back", 2, 1, {1, 2, 3, 0x80}, repeat(a, 2)},
        {"0x83 with 0 copies four pixels", 5, 1, {1, 2, 3, 0x83, 0, 0}, repeat(a, 5)},
        {"0x7F with 0 is 128 literal pixels", 129, 1, concat({1, 2, 3, 0x7F, 0, 0}, distinct),
         concat(a, distinct)},
        {"index 1 copies from two back",
         4,
         1,
         {1, 2, 3, 0x00, 4, 5, 6, 0x84 | 1},
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}},
        {"index 9 copies from one row up", 3, 2, {1, 2, 3, 0x81, 0xA4 | 2}, repeat(a, 6)},
        {"a copy past the end stops at the end", 2, 1, {1, 2, 3, 0x83, 10, 0}, repeat(a, 2)},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.what);
        RctHeader h;
        PictureImage p;
        Bytes f = rct_file(kRctPlain, c.width, c.height, c.data);
        // The status is asserted before packed() runs, because a refused file need not leave a
        // picture to read.
        ASSERT_EQ(read_rct(f.data(), f.size(), PictureKey{}, h, p), RctStatus::Decoded);
        EXPECT_EQ(packed(p), c.expected);
    }
}

TEST(RctReader, DamagedDataIsRefused) {
    const struct {
        const char* what;
        int32_t width, height;
        Bytes data;
    } cases[] = {
        {"data ends before the picture is full", 3, 1, {1, 2, 3, 0x80}},
        {"a literal run cut short", 3, 1, {1, 2, 3, 0x01, 4, 5, 6, 7}},
        {"a copy from before the first pixel", 3, 1, {1, 2, 3, 0x84}},
        {"a long length cut short", 9, 1, {1, 2, 3, 0x83, 0}},
        {"a reference to a pixel not yet decoded (-w+3 with w = 2)", 2, 2, {1, 2, 3, 0x98}},
        {"fewer than three bytes", 1, 1, {1, 2}},
        {"zero width", 0, 5, {1, 2, 3}},
        {"negative height", 5, -1, {1, 2, 3}},
        {"far more pixels than the data could hold", 8000, 8000, {1, 2, 3, 0x83, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RctHeader h;
        PictureImage p;
        Bytes f = rct_file(kRctPlain, c.width, c.height, c.data);
        EXPECT_EQ(read_rct(f.data(), f.size(), PictureKey{}, h, p), RctStatus::Damaged);
    }
    Bytes good = rct_file(kRctPlain, 2, 1, {1, 2, 3, 0x80});
    RctHeader h;
    PictureImage p;
    Bytes unknown = good;
    unknown[7] = '2';
    EXPECT_EQ(read_rct(unknown.data(), unknown.size(), PictureKey{}, h, p), RctStatus::Damaged);
    // Tries each shorter length, so cuts inside the signature, the size fields and the pixel data
    // must all be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_EQ(read_rct(good.data(), cut, PictureKey{}, h, p), RctStatus::Damaged) << cut;
    }
}

TEST(RctReader, DifferenceHeaderKeepsTheBaseName) {
    Bytes f = rct_file(kRctDifference, 2, 1, {1, 2, 3, 0x80}, "bg01.png");
    RctHeader h;
    PictureImage p;
    // Reading succeeds without the base picture: the reader only reports its name, and merging is
    // a separate step.
    ASSERT_EQ(read_rct(f.data(), f.size(), PictureKey{}, h, p), RctStatus::Decoded);
    EXPECT_TRUE(h.difference);
    EXPECT_FALSE(h.scrambled);
    EXPECT_EQ(h.base_name, "bg01.png");
    // A name longer than 259 bytes makes the file unreadable.
    Bytes too_long = rct_file(kRctDifference, 2, 1, {1, 2, 3, 0x80}, std::string(260, 'a'));
    EXPECT_EQ(read_rct(too_long.data(), too_long.size(), PictureKey{}, h, p), RctStatus::Damaged);
}

TEST(RctReader, ScrambledPicturesNeedTheirKey) {
    PictureImage photo = test::photo_picture(37, 11);
    PictureKey right;
    set_picture_password(right, "secret");
    PictureKey wrong;
    set_picture_password(wrong, "guess");
    Bytes f = write_rct(photo, {&right, ""});
    RctHeader h;
    PictureImage p;
    ASSERT_EQ(read_rct(f.data(), f.size(), right, h, p), RctStatus::Decoded);
    EXPECT_TRUE(h.scrambled);
    EXPECT_TRUE(test::same_pixels(p, photo));
    // Tries both another password and a key that was never set. The status tells the caller about
    // the mismatch, yet the picture has the right size and is black, so it can still be shown.
    for (const PictureKey& key : {wrong, PictureKey{}}) {
        ASSERT_EQ(read_rct(f.data(), f.size(), key, h, p), RctStatus::WrongKey);
        EXPECT_EQ(p.width, 37);
        EXPECT_EQ(p.height, 11);
        EXPECT_FALSE(p.is8bit);
        EXPECT_TRUE(
            std::all_of(p.pixels.begin(), p.pixels.end(), [](uint8_t v) { return v == 0; }));
    }
}

TEST(Rc8Reader, ControlBytesAndColourTable) {
    // 0xBF: index 7 (-w), length code 7: a uint16 + 10 bytes from directly above.
    Bytes data = {9, 0x02, 8, 7, 6, 0xBF, 2, 0};
    Bytes f = rc8_file(4, 4, data);
    PictureImage p;
    ASSERT_EQ(read_rc8(f.data(), f.size(), p), RctStatus::Decoded);
    EXPECT_TRUE(p.is8bit);
    EXPECT_EQ(packed(p), (Bytes{9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6}));
    EXPECT_EQ(p.stride, 4u);
    EXPECT_EQ(p.palette[4 * 10], 10);
    EXPECT_EQ(p.palette[4 * 10 + 1], 245);
    EXPECT_EQ(p.palette[4 * 10 + 2], 7);
    // The file stores three bytes per entry; the fourth byte in memory is 0.
    EXPECT_EQ(p.palette[4 * 10 + 3], 0);

    Bytes literals;
    for (int i = 0; i < 128; ++i) {
        literals.push_back(uint8_t(i + 2));
    }
    // RC8 uses four bits for the place and three for the length, and its shortest copy is 3 bytes.
    // So {5, 0x80} yields four bytes, enough for width 4 and one short for width 5.
    const ControlCase cases[] = {
        {"0x80: three bytes from one back", 4, 1, {5, 0x80}, {5, 5, 5, 5}},
        {"0x7F with 0: 128 literal bytes", 129, 1, concat({1, 0x7F, 0, 0}, literals),
         concat({1}, literals)},
        {"a reference before the start", 4, 1, {5, 0x98}, {}},
        {"cut short", 5, 1, {5, 0x80}, {}},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = rc8_file(c.width, c.height, c.data);
        RctStatus s = read_rc8(file.data(), file.size(), p);
        if (c.expected.empty()) {
            EXPECT_EQ(s, RctStatus::Damaged);
        } else {
            ASSERT_EQ(s, RctStatus::Decoded);
            EXPECT_EQ(packed(p), c.expected);
        }
    }
}

TEST(RctReader, RowsLandAtTheirStride) {
    // Width 5: packed rows of 15 bytes, page rows of 16; the padding is zero.
    PictureImage g = test::gradient_picture(5, 4);
    Bytes f = write_rct(g, {});
    RctHeader h;
    PictureImage p;
    ASSERT_EQ(read_rct(f.data(), f.size(), PictureKey{}, h, p), RctStatus::Decoded);
    EXPECT_EQ(p.stride, 16u);
    // Compares the raw buffers, so unlike same_pixels this also checks the padding bytes.
    EXPECT_EQ(p.pixels, g.pixels);
}

TEST(RctWriter, RoundTripsEveryKindOfPicture) {
    const struct {
        const char* what;
        PictureImage picture;
    } cases[] = {
        {"photo 800x600", test::photo_picture(800, 600)},
        {"flat art 640x480", test::flat_picture(640, 480)},
        {"gradient 1x1", test::gradient_picture(1, 1)},
        {"gradient 2x9", test::gradient_picture(2, 9)},
        {"flat 3x50", test::flat_picture(3, 50)},
        {"photo 131x7", test::photo_picture(131, 7)},
        {"flat 16000x5 (runs longer than one uint16)", test::flat_picture(16000, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = write_rct(c.picture, {});
        RctHeader h;
        PictureImage p;
        ASSERT_EQ(read_rct(f.data(), f.size(), PictureKey{}, h, p), RctStatus::Decoded);
        EXPECT_TRUE(test::same_pixels(p, c.picture));
    }
    // Flat art compresses far better than noise.
    PictureImage flat = test::flat_picture(800, 600);
    // The limit is 1440000 / 50 = 28800 bytes, a fiftieth of the raw size.
    EXPECT_LT(write_rct(flat, {}).size(), 800u * 600 * 3 / 50);
}

TEST(Rc8Writer, RoundTripsMasksAndPalettes) {
    PictureImage mask = test::mask_picture(300, 200);
    PictureImage noisy = make_picture_image(77, 13, true);
    std::mt19937 rng(3);
    // Fills the row padding too, 77 bytes being padded to 80. That does no harm because
    // same_pixels ignores it.
    for (auto& v : noisy.pixels) {
        v = uint8_t(rng() % 4);
    }
    for (size_t i = 0; i < noisy.palette.size(); ++i) {
        // The fourth byte of each entry must be 0, since the file doesn't store it and it reads
        // back as 0; anything else would fail the comparison.
        noisy.palette[i] = i % 4 == 3 ? 0 : uint8_t(rng());
    }
    // One value throughout gives 70000 equal bytes, more than the 65535 + 10 that a single copy
    // can cover.
    PictureImage flat = make_picture_image(1000, 70, true);
    for (const PictureImage* pic : {&mask, &noisy, &flat}) {
        Bytes f = write_rc8(*pic);
        PictureImage p;
        ASSERT_EQ(read_rc8(f.data(), f.size(), p), RctStatus::Decoded);
        EXPECT_TRUE(test::same_pixels(p, *pic));
    }
}

TEST(DifferenceMerge, MarkerPixelsTakeTheBaseInTheOverlap) {
    // The base is smaller than the difference picture on both sides, so the overlap is columns 0
    // to 3 of rows 0 and 1.
    PictureImage base = test::gradient_picture(4, 2);
    PictureImage diff = make_picture_image(6, 3, false);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            uint8_t* px = diff.row(y) + 3 * x;
            px[2] = 255; // all marker
        }
    }
    // Green 1 makes pixel (0, 0) miss the exact marker colour, so it keeps its red 255 although
    // the base has 0 there.
    diff.row(0)[1] = 1; // not quite the marker
    merge_difference(diff, base);
    EXPECT_EQ(diff.row(0)[2], 255);
    // Column 1 takes the base's blue, 1 * 255 / 3 = 85.
    EXPECT_EQ(diff.row(0)[3], base.row(0)[3]);
    EXPECT_EQ(diff.row(1)[9 + 1], base.row(1)[9 + 1]);
    EXPECT_EQ(diff.row(2)[2], 255) << "outside the base stays marked";
    // Column 5 lies to the right of the base, so it stays marked as well.
    EXPECT_EQ(diff.row(0)[3 * 5 + 2], 255);
    // An 8-bit base is ignored. This one covers the whole picture, so using it would change the
    // markers still left outside the first base.
    PictureImage grey = make_picture_image(6, 3, true);
    PictureImage before = diff;
    merge_difference(diff, grey);
    EXPECT_EQ(diff.pixels, before.pixels);
}

} // namespace
} // namespace tovrel
