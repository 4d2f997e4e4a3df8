/*
 * Exercises the picture store from name to pixels: resolving a name to a file, making transparency
 * pictures out of alpha, merging difference pictures, unscrambling, and keeping decoded pictures
 * in a cache with a byte budget. Tests on the fixture first write their files, then call ready()
 * to register the folder and hook up warnings, and only then ask for pictures. Warnings gather in
 * a list and error boxes in the fake platform, so tests can count them. The last test drives the
 * cache alone, without storage.
 */
#include "base/le.h"
#include "base/text_format.h"
#include "graphics/picture_cache.h"
#include "graphics/pictures.h"
#include "graphics/png_writer.h"
#include "graphics/rct_writer.h"
#include "picture_samples.h"
#include "storage/storage_fixture.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A 32-bit BMP of a gradient whose fourth byte is the given value everywhere.
Bytes bmp32(int32_t w, int32_t h, uint8_t fourth) {
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Rows of 32-bit pixels
    // are already multiples of four bytes, so no padding is added.
    Bytes f(54 + size_t(w) * size_t(h) * 4, 0);
    f[0] = 'B';
    f[1] = 'M';
    store_u32le(&f[2], uint32_t(f.size()));
    store_u32le(&f[14], 40);
    store_u32le(&f[18], uint32_t(w));
    store_u32le(&f[22], uint32_t(h));
    store_u16le(&f[26], 1);
    store_u16le(&f[28], 32);
    for (size_t i = 54; i < f.size(); i += 4) {
        // Only the blue byte varies, in steps of 4 that wrap at 256; green and red stay 0.
        f[i] = uint8_t(i);
        f[i + 3] = fourth;
    }
    return f;
}

class PicturesTest : public StorageTest {
  protected:
    void put(const std::string& name, const Bytes& bytes) {
        dir.write("data/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // The folder group is scanned once: call after the files are in place.
    void ready() {
        // A failed ASSERT leaves only this helper, so the calling test would carry on with an
        // unregistered folder.
        ASSERT_EQ(register_group(storage, "data", false), 0);
        // The text is stored as an owned string because the view need not outlive the call.
        pictures.hooks.warning = [this](std::string_view text) { warnings.emplace_back(text); };
    }
    std::string resolved(std::string_view name) {
        ResolvedPicture r = resolve_picture(pictures, name);
        return r.found ? r.name : "<none:" + r.name + ">";
    }

    Pictures pictures{storage, boxes};
    std::vector<std::string> warnings;
};

TEST_F(PicturesTest, ResolutionOrder) {
    const PictureImage g = gradient_picture(4, 3);
    put("a.png", write_png(g));
    // Both files share the base name, so the lookup of "a" shows that PNG is preferred to RCT. The
    // c files do the same for BMP over RCT, even when the request spells out .rct.
    put("a.rct", write_rct(g, {}));
    put("b.rc8", write_rc8(mask_picture(4, 3)));
    put("c.rct", write_rct(g, {}));
    put("c.bmp", bmp32(2, 2, 0));
    ready();
    EXPECT_EQ(resolved("a"), "a.png");
    EXPECT_EQ(resolved("A"), "a.png") << "the memo compares without case";
    EXPECT_EQ(resolved("b"), "b.rc8");
    EXPECT_EQ(resolved("sub\\c.rct"), "c.bmp") << "folder and extension are dropped";
    EXPECT_EQ(resolved("c"), "c.bmp");
    EXPECT_EQ(resolved("d"), "<none:d>");
    EXPECT_EQ(resolved("e/d.png"), "<none:d>");
    // Once cached, the entry's own name answers.
    ASSERT_TRUE(load_picture_shared(pictures, "b.rc8"));
    EXPECT_EQ(resolved("B"), "b.rc8");
}

// A name ending in an underscore is answered either by a file of that name, as with bg_.rc8, or by
// the alpha inside the picture without the underscore. In the second case the result keeps the
// source's extension, giving chara_.png although no such file was written.
TEST_F(PicturesTest, TransparencyNames) {
    const PictureImage colour = flat_picture(20, 10);
    const PictureImage mask = mask_picture(20, 10);
    put("chara.png", write_png(colour, &mask));
    put("plain.png", write_png(colour));
    // The two BMPs differ only in their fourth byte: all 0 counts as having no transparency, while
    // 200 counts as alpha.
    put("solid.bmp", bmp32(3, 2, 0));
    put("glass.bmp", bmp32(3, 2, 200));
    put("bg.rct", write_rct(colour, {}));
    put("bg_.rc8", write_rc8(mask));
    ready();

    ASSERT_EQ(resolved("chara_"), "chara_.png");
    std::optional<PictureImage> a = load_picture(pictures, "chara_.png");
    ASSERT_TRUE(a);
    EXPECT_TRUE(same_pixels(*a, mask)) << "255 minus the PNG's alpha, 8-bit, grey table";
    std::optional<PictureImage> c = load_picture(pictures, "chara.png");
    ASSERT_TRUE(c);
    EXPECT_TRUE(same_pixels(*c, colour));
    EXPECT_EQ(picture_width(pictures, "chara_.png"), 20);

    EXPECT_EQ(resolved("plain_"), "<none:plain_>") << "an opaque PNG has no transparency picture";
    EXPECT_EQ(resolved("solid_"), "<none:solid_>") << "a fourth byte of 0 everywhere is opaque";
    std::optional<PictureImage> solid = load_picture(pictures, resolved("solid"));
    ASSERT_TRUE(solid);
    EXPECT_FALSE(solid->is8bit);
    ASSERT_EQ(resolved("glass_"), "glass_.bmp");
    std::optional<PictureImage> glass = load_picture(pictures, "glass_.bmp");
    ASSERT_TRUE(glass);
    EXPECT_TRUE(glass->is8bit);
    // The transparency picture holds inverted alpha: 255 - 200 = 55.
    EXPECT_EQ(glass->row(1)[2], 55);

    EXPECT_EQ(resolved("bg_"), "bg_.rc8");
    EXPECT_FALSE(picture_is_24bit(pictures, "bg_.rc8"));
    EXPECT_TRUE(picture_is_24bit(pictures, "bg.rct"));
    EXPECT_TRUE(picture_is_24bit(pictures, "chara.png"));
    EXPECT_FALSE(picture_is_24bit(pictures, "chara_.png"));
}

TEST_F(PicturesTest, SizesComeFromHeadersWithoutDecoding) {
    const PictureImage g = gradient_picture(31, 17);
    Bytes rct = write_rct(g, {});
    // The sizes are asked for before the failing load, so they have to come from the header alone.
    rct.resize(rct.size() - 5); // the pixels would not decode, the header is whole
    put("cut.rct", rct);
    put("m.rc8", write_rc8(mask_picture(9, 4)));
    ready();
    EXPECT_EQ(picture_width(pictures, "cut.rct"), 31);
    EXPECT_EQ(picture_height(pictures, "cut.rct"), 17);
    EXPECT_EQ(picture_width(pictures, "m.rc8"), 9);
    EXPECT_EQ(picture_height(pictures, "m.rc8"), 4);
    EXPECT_FALSE(load_picture(pictures, "cut.rct")) << "a damaged file gives no picture";
    // A missing file reports width 0 instead of failing.
    EXPECT_EQ(picture_width(pictures, "none.rct"), 0);
}

TEST_F(PicturesTest, ScrambledPictures) {
    const PictureImage photo = photo_picture(40, 30);
    PictureKey key;
    set_picture_password(key, "pass");
    put("s.rct", write_rct(photo, {&key, ""}));
    ready();
    // No password has been set yet. The load still succeeds, with a black picture of the right
    // size.
    std::optional<PictureImage> black = load_picture(pictures, "s.rct");
    ASSERT_TRUE(black);
    EXPECT_EQ(black->width, 40);
    EXPECT_EQ(black->height, 30);
    EXPECT_TRUE(
        std::all_of(black->pixels.begin(), black->pixels.end(), [](uint8_t v) { return v == 0; }));
    set_pictures_password(pictures, "");
    set_pictures_password(pictures, "pass");
    // The same name is loaded again after the password is set. Had the black picture been cached,
    // it would come back here instead of the photo.
    std::optional<PictureImage> clear = load_picture(pictures, "s.rct");
    ASSERT_TRUE(clear);
    EXPECT_TRUE(same_pixels(*clear, photo)) << "the black picture of a wrong key is not cached";
}

TEST_F(PicturesTest, DifferencePictures) {
    PictureImage base = photo_picture(30, 20);
    PictureImage marked = make_picture_image(30, 20, false);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            uint8_t* px = marked.row(y) + 3 * x;
            // Blue and green stay 0, so columns 0 to 9 hold pure red, the marker for "take the
            // base pixel". Red 9 is an ordinary colour and is kept.
            px[2] = x < 10 ? 255 : 9; // the left third comes from the base
        }
    }
    put("ev01.png", write_png(base));
    put("ev01b.rct", write_rct(marked, {nullptr, "ev01.png"}));
    put("ev01c.rct", write_rct(marked, {nullptr, "gone.png"}));
    put("self.rct", write_rct(marked, {nullptr, "self.rct"}));
    ready();
    std::optional<PictureImage> merged = load_picture(pictures, "ev01b.rct");
    ASSERT_TRUE(merged);
    // Thirty bytes are the ten marked pixels of the row; the next check reads the red byte of
    // column 10, the first kept pixel.
    EXPECT_EQ(std::memcmp(merged->row(5), base.row(5), 30), 0);
    EXPECT_EQ(merged->row(5)[3 * 10 + 2], 9);
    // Checked before the missing base is tried, so the single warning counted below belongs to
    // gone.png.
    EXPECT_TRUE(warnings.empty());

    std::optional<PictureImage> kept = load_picture(pictures, "ev01c.rct");
    ASSERT_TRUE(kept);
    // Without its base the picture is still delivered, with its markers left in place.
    EXPECT_TRUE(same_pixels(*kept, marked));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], sjis_text("差分元画像[gone.png]が存在しません"));

    EXPECT_TRUE(load_picture(pictures, "self.rct")) << "a picture that is its own base ends";
}

TEST_F(PicturesTest, PngErrorsShowTheirBoxOnce) {
    Bytes png = write_png(gradient_picture(8, 8));
    // The closing IEND chunk takes 12 bytes, so the cut also removes 8 bytes from the chunk before
    // it.
    png.resize(png.size() - 20);
    put("bad.png", png);
    ready();
    EXPECT_EQ(resolved("bad"), "bad.png");
    EXPECT_FALSE(load_picture(pictures, "bad.png"));
    // The second load fails again but must not add a second box, and neither may the width query.
    // That query gives 0 here, unlike the cut RCT above, whose size was still readable.
    EXPECT_FALSE(load_picture(pictures, "bad.png"));
    EXPECT_EQ(picture_width(pictures, "bad.png"), 0);
    ASSERT_EQ(platform.boxes().size(), 1u);
    EXPECT_EQ(platform.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(platform.boxes()[0].caption, "PNG エラー");
    EXPECT_EQ(platform.boxes()[0].text, "PNG エラー");
}

TEST_F(PicturesTest, CacheEvictsTheLeastRecentlyUsed) {
    // Each picture costs about 1.5 MB against the 4 MiB floor of the budget.
    const PictureImage big = gradient_picture(700, 700);
    for (const char* n : {"p1", "p2", "p3", "p4"}) {
        put(std::string(n) + ".rct", write_rct(big, {}));
    }
    ready();
    set_picture_cache_budget(pictures.cache, 0);
    // A budget of 0 is raised to the floor. One picture costs 2100 * 700 + 628 = 1470628 bytes, so
    // two fit into 4194304 and three, at 4411884, do not.
    EXPECT_EQ(pictures.cache.budget, kMinPictureBudget);
    // Lists the entries from the most to the least recently used, since the front holds the latest
    // one.
    auto cached = [&] {
        std::string s;
        for (const CachedPicture& e : pictures.cache.entries) {
            s += e.base_name + e.extension + " ";
        }
        return s;
    };
    ASSERT_TRUE(load_picture_shared(pictures, "p1.rct"));
    ASSERT_TRUE(load_picture_shared(pictures, "p2.rct"));
    EXPECT_EQ(cached(), "p2.rct p1.rct ");
    // The hit moves p1 to the front, which makes p2 the next to go. The different case shows that
    // cache names compare without case.
    std::shared_ptr<const PictureImage> again = load_picture_shared(pictures, "P1.rct");
    EXPECT_EQ(again, pictures.cache.entries.front().image) << "a hit hands out the cached one";
    EXPECT_EQ(cached(), "p1.rct p2.rct ");
    ASSERT_TRUE(load_picture_shared(pictures, "p3.rct"));
    EXPECT_EQ(cached(), "p3.rct p1.rct ") << "p2 was the least recently used";
    ASSERT_TRUE(load_picture_shared(pictures, "p4.rct"));
    // p1 is evicted although "again" still shares its image; an outside owner does not keep an
    // entry in the cache.
    EXPECT_EQ(cached(), "p4.rct p3.rct ");
    EXPECT_EQ(picture_cache_count(pictures.cache), 2u);
    EXPECT_EQ(pictures.cache.total, 2 * (uint64_t(2100) * 700 + 628));
    // The five shared loads above are the lookups and only P1 was a hit, so the rate is 1 * 100 /
    // 5 = 20. Another load placed before these checks could change the numbers.
    EXPECT_EQ(pictures.cache.lookups, 5u);
    EXPECT_EQ(pictures.cache.hits, 1u);
    EXPECT_EQ(picture_cache_hit_rate(pictures.cache), 20);

    // A private copy is the caller's to change.
    std::optional<PictureImage> copy = load_picture(pictures, "p4.rct");
    ASSERT_TRUE(copy);
    // Flipping all bits changes the byte whatever its value was, so equality below would mean that
    // the pixels are shared.
    copy->pixels[0] ^= 0xFF;
    EXPECT_NE(copy->pixels[0], pictures.cache.entries.front().image->pixels[0]);
}

TEST(PictureCache, BudgetAndCost) {
    PictureCache cache;
    // With no lookups yet the rate is 0 rather than a division by zero.
    EXPECT_EQ(picture_cache_hit_rate(cache), 0);
    const struct {
        uint64_t available, budget;
    } cases[] = {{0, 0x400000},
                 {0x500000, 0x400000},
                 {100 << 20, 50 << 20},
                 {uint64_t(4) << 30, 0x10000000}};
    for (const auto& c : cases) {
        set_picture_cache_budget(cache, c.available);
        EXPECT_EQ(cache.budget, c.budget) << c.available;
    }
    // Cost uses the padded row: 15 bytes become 16 in 24-bit and 5 become 8 in 8-bit. An 8-bit
    // picture adds 1024 bytes for its 256 palette entries of four bytes.
    EXPECT_EQ(picture_cost(make_picture_image(5, 2, false)), 16u * 2 + 628);
    EXPECT_EQ(picture_cost(make_picture_image(5, 2, true)), 8u * 2 + 628 + 1024);
    // A picture larger than the whole budget does not stay.
    set_picture_cache_budget(cache, 0);
    add_cached_picture(cache, "huge", ".rct",
                       std::make_shared<const PictureImage>(make_picture_image(2000, 2000, false)));
    // The picture needs 12000000 bytes, so adding it evicts even itself, and the total has to
    // return to 0.
    EXPECT_EQ(picture_cache_count(cache), 0u);
    EXPECT_EQ(cache.total, 0u);
}

} // namespace
} // namespace tovrel::test
