// Glyphs: one rendered and reduced without a cache (size 20 at scale 4) against
// FreeType's own mono rendering of the same glyph at 80 px, and a 40-character
// line drawn from the glyph cache against the same line rendered.
#include "base/cp932.h"
#include "graphics/graphics.h"
#include "peer_ratio.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"
#include "text/startup_characters.h"
#include "text/text.h"
#include "text/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tovrel::bench {
namespace {

// An 800-pixel-wide game, so that a line of 40 full-width characters fits.
struct TextBench {
    // This body runs only after all the members below are built, so the page gets its width of 800
    // as an argument of its own and not from this setting.
    TextBench() { t.settings.client_width = 800; }
    // Members are built in the order written and each later one is made from earlier ones, from
    // the platform through to the pen. Moving one up would use an object before it exists.
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Graphics g{boxes};
    Text t{g};
    int32_t page = create_page(g.pages, boxes, 800, 40, false, false, true);
    FontContext pen = default_font_context(page);
};

const std::vector<std::string>& glyphs() {
    return startup_characters();
}

void BM_UncachedGlyph_ours(benchmark::State& state) {
    TextBench b;
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps round, so a long run goes through the whole list again and again and not
        // one easy glyph.
        const std::string& ch = glyphs()[i++ % glyphs().size()];
        benchmark::DoNotOptimize(draw_text(b.t, b.pen, b.page, ch).advance);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_UncachedGlyph_freetype(benchmark::State& state) {
    TextBench b;
    // The fixture serves here only to find the font file and index that the pen's face resolves
    // to, so both sides draw from the same font.
    const FontFile& file = b.t.faces.resolve(b.pen.face);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Face(library, file.path.c_str(), file.index, &face);
    FT_Set_Pixel_Sizes(face, 0, 80);
    std::vector<uint32_t> codes;
    for (const std::string& ch : glyphs()) {
        // Code points are worked out before the loop, which leaves only FreeType's loading and
        // rendering in the measured time.
        codes.push_back(code_point_of(ch));
    }
    size_t i = 0;
    for (auto _ : state) {
        FT_Load_Char(face, codes[i++ % codes.size()],
                     FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // The face goes first, because closing the library also destroys the faces it still owns.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

std::string line_of_40() {
    std::string s;
    for (size_t i = 0; i < 40; ++i) {
        // Steps of 37 spread the picks over the list. The last index is 200 + 39 * 37 = 1643, so
        // the list needs at least 1644 entries.
        s += glyphs()[200 + i * 37];
    }
    return s;
}

void BM_Line40_ours(benchmark::State& state) {
    TextBench b;
    open_glyph_cache(b.t, b.pen.face, b.pen.size, b.pen.width);
    // The cache has to be open before this check, whose answer the pen carries into each draw.
    b.pen.cache_usable = cache_matches(b.t, b.pen);
    std::string line = line_of_40();
    draw_text(b.t, b.pen, b.page, line); // fills the cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(draw_text(b.t, b.pen, b.page, line).advance);
    }
}

void BM_Line40_uncached(benchmark::State& state) {
    TextBench b;
    std::string line = line_of_40();
    for (auto _ : state) {
        benchmark::DoNotOptimize(draw_text(b.t, b.pen, b.page, line).advance);
    }
}

BENCHMARK(BM_UncachedGlyph_ours)->Name("BM_UncachedGlyph/ours");
BENCHMARK(BM_UncachedGlyph_freetype)->Name("BM_UncachedGlyph/freetype_mono_80px");
BENCHMARK(BM_Line40_ours)->Name("BM_Line40/ours");
BENCHMARK(BM_Line40_uncached)->Name("BM_Line40/uncached");

} // namespace
} // namespace tovrel::bench

TOVREL_BENCHMARK_MAIN_WITH_RATIOS()
