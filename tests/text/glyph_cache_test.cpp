/*
 * Takes the glyph cache from memory to its file and back, and through the script calls that use
 * it. store_glyph adds images and marks the cache dirty, glyph_cache_bytes and read_glyph_cache
 * convert it to and from the file's bytes, and fontcache_open reads the file or starts empty.
 * Drawing adds missing glyphs, and closing writes them out. A pen is matched with the cache when
 * it is set, so font_set has to follow fontcache_open. Sizes in the file and its name are four
 * times the script's pixel sizes, width first.
 */
#include "base/cp932.h"
#include "storage/host_files.h"
#include "text/startup_cache.h"
#include "text/startup_characters.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

GlyphCache cache_with_glyphs() {
    GlyphCache c;
    start_empty_cache(c, to_cp932_or_raw("ＭＳ ゴシック"), 80, 80);
    std::vector<uint8_t> rows(20 * 20);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The values run through all 256 bytes before they repeat, so an image read back from a
        // shifted position would differ.
        rows[i] = uint8_t(i * 7);
    }
    store_glyph(c, glyph_key("A"), 9, rows.data(), 20);
    store_glyph(c, glyph_key(to_cp932_or_raw("字")), 20, rows.data(), 20);
    // With 20 rows, a glyph of this width would take 5120 bytes and the buffer holds 400, so it
    // has to be turned down before its rows are read.
    store_glyph(c, 0x1234, 256, rows.data(), 20); // too wide to keep
    return c;
}

TEST(GlyphCacheFile, ARoundTripKeepsEveryGlyph) {
    GlyphCache c = cache_with_glyphs();
    EXPECT_TRUE(c.dirty);
    // 4 bytes are in use from the start, then come 9 x 20 for A and 20 x 20 for 字: 584 in all.
    EXPECT_EQ(c.used, 4u + 9 * 20 + 20 * 20);
    EXPECT_EQ(c.image(0x1234), nullptr);
    std::string bytes = glyph_cache_bytes(c);
    ASSERT_EQ(bytes.size(), kGlyphCacheHead + c.used);
    EXPECT_EQ(bytes.substr(0, c.face.size()), c.face);

    GlyphCache back;
    ASSERT_TRUE(read_glyph_cache(back, bytes, c.face, 80, 80));
    EXPECT_FALSE(back.dirty);
    EXPECT_EQ(back.used, c.used);
    // The cache read back gets kGlyphCacheStep bytes of room beyond its data, so new glyphs can be
    // added.
    EXPECT_EQ(back.capacity, c.used + kGlyphCacheStep);
    for (uint16_t key : {glyph_key("A"), glyph_key(to_cp932_or_raw("字"))}) {
        ASSERT_NE(back.image(key), nullptr);
        size_t n = size_t(back.advance[key]) * 20;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.image(key)), n),
                  std::string(reinterpret_cast<const char*>(c.image(key)), n));
    }
}

TEST(GlyphCacheFile, DamagedFilesAreRefused) {
    const std::string good = glyph_cache_bytes(cache_with_glyphs());
    // Returns a copy of the good file with four bytes replaced at the given position, lowest byte
    // first.
    auto with = [&](size_t at, uint32_t v) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) {
            b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
        }
        return b;
    };
    // Position 327952 holds the used count, 65804 begins the table of glyph offsets with four
    // bytes for a key, and 260 holds a size. An empty cache already uses 4 bytes, so a count of 2
    // or an offset of 1 cannot be right.
    const std::pair<const char*, std::string> cases[] = {
        {"short head", good.substr(0, kGlyphCacheHead - 1)},
        {"short data", good.substr(0, good.size() - 1)},
        {"used beyond the file", with(327952, 0x7FFFFFFF)},
        {"used below 4", with(327952, 2)},
        {"an offset past the data", with(65804 + 4 * size_t('A'), 0x100000)},
        {"an offset into the first bytes", with(65804 + 4 * size_t('A'), 1)},
        {"other sizes", with(260, 96)},
    };
    for (const auto& [what, bytes] : cases) {
        GlyphCache c;
        EXPECT_FALSE(read_glyph_cache(c, bytes, "x", 80, 80)) << what;
        EXPECT_FALSE(c.open()) << what;
    }
}

TEST_F(TextTest, OpeningACacheReadsItsFileOrStartsEmpty) {
    GlyphCache c = cache_with_glyphs();
    std::filesystem::path file =
        glyph_cache_path(t.settings.cache_folder, c.face, 80, 80, false).value();
    ASSERT_TRUE(write_cache_file(file, glyph_cache_bytes(c)));
    EXPECT_EQ(file.parent_path().filename(), "savedata");
    EXPECT_EQ(file.filename(), "fc_ＭＳ ゴシック_080x080.fcd");
    EXPECT_EQ(glyph_cache_path(dir.path(), "F", 48, 96, true)->filename(), "fca_F_048x096.fcd");
    EXPECT_EQ(glyph_cache_path(dir.path(), "..\\..\\..\\..\\x", 48, 96, false), std::nullopt)
        << "a face name never leads out of the game folder";

    call("fontcache_open", {"ＭＳ ゴシック", 20, 20});
    EXPECT_NE(t.cache.image(glyph_key("A")), nullptr);
    std::string bytes = read_file(file);
    // The 10 bytes cut off belong to 字, which was stored last. The image of A is still whole in
    // the file, yet it must not be served either.
    write_file(file, bytes.substr(0, bytes.size() - 10));
    call("fontcache_open", {"ＭＳ ゴシック", 20, 20});
    EXPECT_TRUE(t.cache.open());
    EXPECT_EQ(t.cache.image(glyph_key("A")), nullptr) << "a truncated file counts as absent";
    EXPECT_EQ(t.cache.used, 4u);
}

TEST_F(TextTest, ACacheServesPensSetAfterItOpenedAndIsWrittenWhenItGrew) {
    int32_t p = page(200, 40);
    g.front_page = p;
    call("font_set", {"ＭＳ ゴシック", 20});
    call("fontcache_open", {"ＭＳ ゴシック", 20, 10});
    EXPECT_FALSE(the_pen().cache_usable) << "set before the cache opened";
    call("font_set", {"ＭＳ ゴシック", 20});
    EXPECT_TRUE(the_pen().cache_usable);
    call("font_set", {"ＭＳ ゴシック", 22});
    EXPECT_FALSE(the_pen().cache_usable) << "another size";
    call("font_set", {"ＭＳ ゴシック", 20});
    call("fontout_locate", {p, 0, 0});
    call("fontout", {"字幕"});
    EXPECT_TRUE(t.cache.dirty);
    uint16_t key = glyph_key(to_cp932_or_raw("字"));
    ASSERT_NE(t.cache.image(key), nullptr);
    std::vector<uint8_t> drawn = bytes_of(p);

    // A stored advance wins over the rasteriser's.
    t.cache.advance[key] = 3;
    EXPECT_EQ(measure_text(t, the_pen(), to_cp932_or_raw("字"), false).width, 3);
    // Put back before saving; otherwise the file would carry the advance of 3 and the second page
    // would not match the first.
    t.cache.advance[key] = 20;

    save_and_close_glyph_cache(t);
    EXPECT_FALSE(t.cache.open());
    call("fontcache_open", {"ＭＳ ゴシック", 20, 10});
    ASSERT_NE(t.cache.image(key), nullptr) << "written when closed";
    // Set again after reopening, so that the pen may use the cache and the second page is drawn
    // from it.
    call("font_set", {"ＭＳ ゴシック", 20});
    int32_t q = page(200, 40);
    call("fontout_locate", {q, 0, 0});
    call("fontout", {"字幕"});
    EXPECT_EQ(bytes_of(q), drawn) << "cached glyphs draw as rendered ones";
}

TEST(StartupCharacters, TheListHas2222DoubleByteCharactersInItsOrder) {
    const std::vector<std::string>& list = startup_characters();
    ASSERT_EQ(list.size(), 2222u);
    for (const std::string& ch : list) {
        ASSERT_EQ(ch.size(), 2u);
    }
    EXPECT_EQ(to_utf8_or_raw(list[0]), "　");
    EXPECT_EQ(to_utf8_or_raw(list[30]), "ｗ");
    EXPECT_EQ(to_utf8_or_raw(list[31]), "ぁ");
    EXPECT_EQ(to_utf8_or_raw(list[31 + 79]), "ァ");
    EXPECT_EQ(to_utf8_or_raw(list[31 + 79 + 81]), "〝");
    EXPECT_EQ(to_utf8_or_raw(list[31 + 79 + 81 + 2]), "亜");
    // The kanji begin at index 31 + 79 + 81 + 2 = 193, so the first pair compared is 193 and 194.
    // std::string compares bytes as unsigned values, which gives Shift-JIS order.
    for (size_t i = 31 + 79 + 81 + 3; i < list.size(); ++i) {
        ASSERT_LT(list[i - 1], list[i]) << "kanji in Shift-JIS order";
    }
}

TEST_F(TextTest, StartupCachesAreBuiltOnceAndMatchDrawnGlyphs) {
    StartupCacheSet set;
    set.face = to_cp932_or_raw("ＭＳ ゴシック");
    set.family = t.faces.family_of(set.face);
    set.height = 20;
    set.width = 10;
    ASSERT_TRUE(build_startup_glyph_cache(set, dir.path(), false));
    // 40 and 80 are four times the set's width of 10 and height of 20.
    std::filesystem::path file = glyph_cache_path(dir.path(), set.face, 40, 80, false).value();
    std::string bytes = read_file(file);
    GlyphCache c;
    ASSERT_TRUE(read_glyph_cache(c, bytes, set.face, 40, 80));
    size_t cached = 0;
    for (const std::string& ch : startup_characters()) {
        cached += c.image(glyph_key(ch)) != nullptr;
    }
    // Leaves room for up to 21 of the 2222 characters to have no stored glyph.
    EXPECT_GT(cached, 2200u);
    auto written = std::filesystem::last_write_time(file);
    ASSERT_TRUE(build_startup_glyph_cache(set, dir.path(), false));
    EXPECT_EQ(std::filesystem::last_write_time(file), written) << "a complete file is kept";
    // The rebuilt file must equal the first one byte for byte, so building has to give the same
    // result from the same face and sizes.
    write_file(file, bytes.substr(0, 1000));
    ASSERT_TRUE(build_startup_glyph_cache(set, dir.path(), false));
    EXPECT_EQ(read_file(file), bytes) << "a damaged file is made again";
}

} // namespace
} // namespace tovrel::test
