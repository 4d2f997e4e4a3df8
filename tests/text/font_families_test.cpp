/*
 * Checks which font families a selection list offers and what the preview picture of a font looks
 * like. In the list functions 0 asks for fixed pitch and 1 takes proportional faces as well; the
 * preview takes the same number and draws wider or narrower by it. Family names are held in CP932,
 * so literals go through sjis before they are passed on or compared. The preview test reads the
 * drawn pixels back through ink_of.
 */
#include "base/cp932.h"
#include "text/font_families.h"
#include "text/font_preview.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

std::string sjis(const char* utf8) {
    return to_cp932_or_raw(utf8);
}

FontFamilyRecord family(const char* name, std::vector<std::string> langs, int32_t spacing,
                        bool scalable = true) {
    return {sjis(name), std::move(langs), spacing, scalable};
}

bool contains(const std::vector<std::string>& names, const char* utf8) {
    return std::find(names.begin(), names.end(), sjis(utf8)) != names.end();
}

TEST(FontFamilies, TheFilterTakesJapaneseScalableFacesOfThePitchAsked) {
    struct Case {
        FontFamilyRecord family;
        const char* always;
        bool fixed_listed, any_listed;
    };
    // The name in always waives the pitch condition alone and must match exactly: IPA Pゴシック is
    // listed under 0 with its own name, but not with a lower-case one. It does not help DejaVu
    // Sans Mono, which lacks ja. メイリオ is refused although it has ja, scales and is named in
    // always. A leading @ or a face that does not scale is refused under both numbers.
    const Case cases[] = {
        {family("IPAゴシック", {"en", "ja"}, kSpacingDual), "", true, true},
        {family("Noto Sans Mono CJK JP", {"ja"}, kSpacingMono), "", true, true},
        {family("Terminus", {"ja"}, kSpacingCharcell), "", true, true},
        {family("IPA Pゴシック", {"en", "ja"}, kSpacingProportional), "", false, true},
        {family("IPA Pゴシック", {"ja"}, kSpacingProportional), "IPA Pゴシック", true, true},
        {family("IPA Pゴシック", {"ja"}, kSpacingProportional), "ipa pゴシック", false, true},
        {family("DejaVu Sans Mono", {"en", "ru"}, kSpacingMono), "", false, false},
        {family("DejaVu Sans Mono", {"en"}, kSpacingMono), "DejaVu Sans Mono", false, false},
        {family("@IPAゴシック", {"ja"}, kSpacingDual), "", false, false},
        {family("メイリオ", {"ja"}, kSpacingProportional), "メイリオ", false, false},
        {family("Fixed", {"ja"}, kSpacingCharcell, false), "", false, false},
    };
    for (const Case& c : cases) {
        std::string always = sjis(c.always);
        // Back to UTF-8 so that a failure message can be read.
        std::string name = to_utf8_or_raw(c.family.name);
        EXPECT_EQ(font_family_listed(c.family, 0, always), c.fixed_listed) << name;
        EXPECT_EQ(font_family_listed(c.family, 1, always), c.any_listed) << name;
    }
}

TEST(FontFamilies, TheListIsSortedAndHoldsEachNameOnce) {
    // IPA明朝 stands here twice and counts once, and Bitstream Vera lacks ja. That leaves two names
    // under 0, and the proportional face makes three under 1.
    std::vector<FontFamilyRecord> families = {
        family("IPA明朝", {"ja"}, kSpacingDual),
        family("IPAゴシック", {"ja"}, kSpacingDual),
        family("IPA明朝", {"ja"}, kSpacingDual),
        family("Bitstream Vera", {"en"}, kSpacingMono),
        family("IPA Pゴシック", {"ja"}, kSpacingProportional),
    };
    std::vector<std::string> fixed = font_list(families, 0, "");
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_TRUE(std::is_sorted(fixed.begin(), fixed.end()));
    EXPECT_EQ(font_list(families, 1, "").size(), 3u);
}

TEST(FontFamilies, TheInstalledIpaFacesAreListedByTheirJapaneseNames) {
    // Reads the fonts of the machine, so the IPA faces must be installed for this test to pass.
    std::vector<FontFamilyRecord> installed = installed_font_families();
    std::vector<std::string> fixed = font_list(installed, 0, "");
    std::vector<std::string> any = font_list(installed, 1, "");
    EXPECT_TRUE(contains(fixed, "IPAゴシック"));
    EXPECT_TRUE(contains(fixed, "IPA明朝"));
    EXPECT_FALSE(contains(fixed, "IPA Pゴシック")) << "proportional";
    EXPECT_FALSE(contains(fixed, "IPAGothic")) << "the Japanese name is the one shown";
    EXPECT_TRUE(contains(any, "IPA Pゴシック"));
    EXPECT_TRUE(contains(font_list(installed, 0, sjis("IPA Pゴシック")), "IPA Pゴシック"));
    EXPECT_EQ(font_list(installed, 0, ""), fixed) << "the same order every time";
}

// The rows that hold ink and the rightmost inked column of a band of rows.
struct Ink {
    bool only_black_and_grey = true;
    // -1 means that no black pixel was found. These rows are taken over the whole picture, while
    // right looks at the band alone.
    int32_t first_row = -1, last_row = -1;
    int32_t right = -1;
};

Ink ink_of(const FontPreview& p, int32_t top, int32_t bottom) {
    Ink ink;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            // Rows follow one another without padding, three bytes to a pixel.
            const uint8_t* px = &p.pixels[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
            bool black = px[0] == 0 && px[1] == 0 && px[2] == 0;
            bool grey =
                px[0] == kButtonFaceGrey && px[1] == kButtonFaceGrey && px[2] == kButtonFaceGrey;
            ink.only_black_and_grey = ink.only_black_and_grey && (black || grey);
            if (black && y >= top && y < bottom) {
                ink.right = std::max(ink.right, x);
            }
            if (black) {
                // Rows are scanned downwards, so the first hit is kept here and the latest one
                // wins below.
                ink.first_row = ink.first_row < 0 ? y : ink.first_row;
                ink.last_row = y;
            }
        }
    }
    return ink;
}

TEST(FontPreview, NameAndSampleAreDrawnOnTheirRowsAtTheWidthOfThePitch) {
    FaceResolver faces;
    GlyphRaster raster;
    FontPreview fixed, proportional;
    // Both pictures use the same face, so a difference in width comes from the pitch number. 60
    // and 90 are the tops of the name's row and the sample's row.
    draw_font_preview(fixed, faces, raster, sjis("IPAゴシック"), 0, 60, 90);
    draw_font_preview(proportional, faces, raster, sjis("IPAゴシック"), 1, 60, 90);
    ASSERT_EQ(fixed.width, kPreviewWidth);
    ASSERT_EQ(fixed.height, 90 + kPreviewHeight + 6);
    EXPECT_EQ(fixed.revision, 1u);
    Ink f = ink_of(fixed, 90, 90 + kPreviewHeight);
    Ink p = ink_of(proportional, 90, 90 + kPreviewHeight);
    EXPECT_TRUE(f.only_black_and_grey);
    EXPECT_GE(f.first_row, 60);
    EXPECT_LT(f.first_row, 60 + kPreviewHeight);
    EXPECT_GE(f.last_row, 90);
    EXPECT_LT(f.last_row, 90 + kPreviewHeight);
    // Thirteen full-width characters: 24 pixels each at width 12, 20 at width 10.
    EXPECT_GT(f.right, 15 + 12 * 24);
    EXPECT_LE(f.right, 15 + 13 * 24);
    // The cells start at x = 15, and the last ink must lie in the thirteenth: past 15 + 240 = 255
    // and no further than 15 + 260 = 275. At 24 pixels a cell the same limits are 303 and 327.
    EXPECT_GT(p.right, 15 + 12 * 20);
    EXPECT_LE(p.right, 15 + 13 * 20);

    FontPreview page;
    draw_font_preview(page, faces, raster, sjis("IPA明朝"), 0, 10, 40);
    // Drawing again into the same FontPreview raises its revision to 2, by which a new picture can
    // be told from the old.
    draw_font_preview(page, faces, raster, sjis("IPAゴシック"), 0, 10, 40);
    EXPECT_EQ(page.revision, 2u);
    EXPECT_EQ(page.height, 40 + kPreviewHeight + 6);
    Ink g = ink_of(page, 40, 40 + kPreviewHeight);
    EXPECT_GE(g.first_row, 10);
    EXPECT_EQ(g.right, f.right) << "the same face draws the same sample";
}

} // namespace
} // namespace tovrel::test
