/*
 * Measures text and draws it through an 8-bit strip. A call selects the font at the current scale,
 * finds each character's advance, and fills the strip glyph by glyph, copying from the open cache
 * or rasterising into the supersampling buffer and reducing. The finished strip then serves as a
 * mask, painted once for each effect pass and last in the text colour. Measuring and drawing share
 * the selected font, the buffer and the advances held in Text, so draw_text relies on its own
 * measure_text call having run just before the glyph loop.
 */
#include "text/text_render.h"

#include "base/sjis.h"
#include "graphics/graphics.h"
#include "graphics/raster_kernels.h"
#include "text/glyph_reduce.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

// Sizes beyond any screen would ask for supersampling buffers of gigabytes.
constexpr int32_t kLargestSize = 1024;

bool drawable_size(const FontContext& ctx) {
    return ctx.size >= 1 && ctx.size <= kLargestSize && ctx.width >= 1 && ctx.width <= kLargestSize;
}

struct Offset {
    int32_t x, y;
};

// The GDI sizes of a context at a scale: a cell of s x size, an average width
// of s x width, half a scale wider when the size is odd.
void select_font(Text& t, const FontContext& ctx, int32_t s) {
    int32_t h = s * ctx.size;
    // At scale 4, size 25 and width 12 give 48 + 2 = 50; at scale 1 the extra s / 2 is 0.
    int32_t w = s * ctx.width + (ctx.size % 2 != 0 ? s / 2 : 0);
    t.raster.select(t.faces.resolve(ctx.face), h, w);
    // The buffer is four average widths across, leaving room around a glyph for shifted copies and
    // wide characters. It is reallocated only when the font's dimensions change.
    int32_t dw = std::max(1, 4 * w), dh = std::max(1, h);
    if (dw != t.dib_width || dh != t.dib_height) {
        t.dib_width = dw;
        t.dib_height = dh;
        t.dib.assign(size_t(dw) * size_t(dh), 255);
    }
}

// Drawing makes single-byte characters one pixel narrower at scale 4; the
// message window's line layout counts them without that.
int32_t advance_of(Text& t, const FontContext& ctx, std::string_view ch, int32_t s,
                   bool narrow_single = true) {
    uint16_t key = glyph_key(ch);
    // A cached advance wins over measuring, so that the layout agrees with the image copied later.
    // An offset or advance of 0 means the glyph is not cached.
    if (ctx.cache_usable && t.cache.open() && t.cache.offset[key] != 0 &&
        t.cache.advance[key] != 0) {
        return t.cache.advance[key];
    }
    int32_t cx = t.raster.extent(ch);
    if (s == 1) {
        return cx;
    }
    // Single-byte characters are one pixel narrower.
    return std::max(0, ((cx + 3) >> 2) - (narrow_single && key <= 256 ? 1 : 0));
}

void draw_into_dib(Text& t, std::string_view ch, int32_t x, int32_t y) {
    t.raster.draw(ch, t.dib.data(), t.dib_width, t.dib_width, t.dib_height, x, y);
}

uint8_t dib_at(const Text& t, int32_t x, int32_t y) {
    // Outside the buffer reads as paper, since the sampled cell can reach past its edges.
    if (x < 0 || y < 0 || x >= t.dib_width || y >= t.dib_height) {
        return 255;
    }
    return t.dib[size_t(y) * size_t(t.dib_width) + size_t(x)];
}

void rasterise(Text& t, const FontContext& ctx, std::string_view ch, int32_t s, int32_t adv,
               int32_t column) {
    Page& strip = *t.strip;
    // Clips the glyph to what is left of the strip; one starting beyond the right edge is not
    // drawn.
    int32_t n = std::min(adv, strip.width - column);
    if (n <= 0) {
        return;
    }
    // The buffer is shared by all glyphs, so the previous one's ink must be wiped first.
    std::fill(t.dib.begin(), t.dib.end(), uint8_t(255));
    // Mincho faces get extra copies to thicken their thin strokes, unless the smart cache is set;
    // the startup cache applies the same rule, so glyphs from both look alike.
    bool thicken = ctx.mincho && !t.settings.smart_cache;
    if (s == 4) {
        draw_into_dib(t, ch, 4 * adv + 1, 1);
        if (thicken) {
            draw_into_dib(t, ch, 4 * adv - 1, 1);
            draw_into_dib(t, ch, 4 * adv + 1, -1);
            draw_into_dib(t, ch, 4 * adv - 1, -1);
        }
        // Sampling starts half a cell before the drawing position: an advance of 24 draws at 97
        // and samples from column 48.
        reduce_glyph(t.dib.data(), t.dib_width, t.dib_height, 2 * adv,
                     std::min(ctx.size, strip.height), n, strip.row(0) + column, strip.stride);
        return;
    }
    draw_into_dib(t, ch, adv, 0);
    if (thicken) {
        draw_into_dib(t, ch, adv + 1, 0);
    }
    int32_t rows = std::min(ctx.size, strip.height);
    // At scale 1 there is nothing to reduce, so pixels are copied straight from column adv / 2 on.
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* out = strip.row(r) + column;
        for (int32_t k = 0; k < n; ++k) {
            out[k] = dib_at(t, adv / 2 + k, r);
        }
    }
}

void prepare_strip(Text& t, int32_t height) {
    int32_t w = std::max(1, t.settings.client_width), h = std::max(1, height);
    // The strip is kept between calls while its size fits, but it is filled with paper each time
    // because the last text is still in it.
    if (!t.strip || t.strip->width != w || t.strip->height != h) {
        t.strip = allocate_page(t.graphics.boxes, w, h, true, false);
    }
    for (int32_t r = 0; r < h; ++r) {
        std::memset(t.strip->row(r), 255, t.strip->stride);
    }
}

void paint(Text& t, Page& dst, Page* dst_alpha, const Rect& painted, int32_t x, int32_t y, Offset o,
           int32_t colour) {
    Rect s{0, 0, painted.width, painted.height};
    Rect d{x + o.x, y + o.y, painted.width, painted.height};
    // A true result means nothing is left after clipping to both pages; otherwise s and d have
    // been trimmed to match.
    if (clip_rect_pair(*t.strip, s, dst, d)) {
        return;
    }
    mask_fill(*t.graphics.kernels, *t.strip, s, dst, dst_alpha, d.x, d.y,
              static_cast<uint32_t>(colour));
}

// The passes of the effect kinds, in order, and how far they grow the rectangle.
struct EffectPlan {
    std::vector<std::pair<Offset, int32_t>> passes;
    int32_t grow_w = 0, grow_h = 0;
};

EffectPlan plan_effect(Text& t, const FontContext& ctx) {
    EffectPlan plan;
    // The effect packs its kind in bits 24 to 30 and its colour in the low 24 bits: 0x02FF0000 is
    // kind 2 with colour 0xFF0000.
    int32_t kind = (ctx.effect >> 24) & 0x7F;
    int32_t f = ctx.effect & 0xFFFFFF;
    // Offsets grow with the font but are at least one pixel: size 36 gives b 2 and v 4, size 12
    // gives 1 and 1.
    int32_t b = std::max(1, ctx.size / 18), v = std::max(1, ctx.size / 9);
    auto outline = [&](int32_t colour) {
        for (Offset o : {Offset{b, b}, Offset{-b, b}, Offset{b, -b}, Offset{-b, -b}, Offset{b, 0},
                         Offset{-b, 0}, Offset{0, -b}, Offset{0, b}}) {
            plan.passes.push_back({o, colour});
        }
    };
    switch (kind) {
    case 0:
        plan.passes.push_back({{v, b}, f});
        plan.grow_w = v + 1, plan.grow_h = b;
        break;
    case 1:
        outline(f);
        plan.grow_w = v + 1, plan.grow_h = b;
        break;
    case 2:
        outline(f);
        plan.passes.push_back({{2 * b, 2 * b}, f});
        plan.passes.push_back({{2 * b, b}, f});
        plan.grow_w = 2 * v + 1, plan.grow_h = 2 * b;
        break;
    case 3:
        // The shadow goes first so that the outline covers it. The OR raises each colour channel
        // to at least 0x80, which sets the shadow apart from the outline.
        plan.passes.push_back({{2 * b, 2 * b}, f | 0x808080});
        plan.passes.push_back({{2 * b, b}, f | 0x808080});
        outline(f);
        plan.grow_w = 2 * v + 1, plan.grow_h = 2 * b;
        break;
    case 4: {
        auto setting = [&](std::string_view name, int32_t fallback) {
            // Without the hook the fallbacks apply: shadow and outline on, bold off.
            return t.hooks.user_setting ? t.hooks.user_setting(name, fallback) : fallback;
        };
        bool bold = setting("FontBold", 0) != 0;
        int32_t xb = bold ? b + 1 : b;
        if (setting("FontShadow", 1) != 0) {
            plan.passes.push_back({{xb + b, 2 * b}, f | 0x505050});
            plan.passes.push_back({{xb + b, 2 * b}, f | 0x505050});
        }
        if (setting("Fuchidori", 1) != 0) {
            for (Offset o : {Offset{xb, b}, Offset{-b, b}, Offset{xb, -b}, Offset{-b, -b},
                             Offset{xb, 0}, Offset{-b, 0}, Offset{0, -b}, Offset{0, xb}}) {
                plan.passes.push_back({o, f});
            }
        }
        if (bold) {
            // Bold adds a copy in the text colour one pixel to the right, after the outline so
            // that it stays visible.
            plan.passes.push_back({{1, 0}, ctx.colour});
        }
        plan.grow_w = 2 * v + 1, plan.grow_h = 2 * b;
        break;
    }
    // An unknown kind has no passes and draws plain text.
    default:
        break;
    }
    return plan;
}

} // namespace

int32_t text_scale(Text& t) {
    switch (t.antialias_mode) {
    case 0:
        return 1;
    case 2:
        // Mode 2 gives up smoothing while text is being skipped; with no hook it behaves like
        // scale 4.
        return t.hooks.skipping && t.hooks.skipping() ? 1 : 4;
    default:
        return 4;
    }
}

bool cache_matches(Text& t, const FontContext& ctx) {
    int32_t s = text_scale(t);
    // The cache's sizes are scaled ones: at scale 4 a context of size 24 needs a cache height of
    // 96, at scale 1 a height of 24.
    return t.cache.open() && t.cache.face == ctx.face && t.cache.cache_height == s * ctx.size &&
           t.cache.cache_width == s * ctx.width;
}

TextExtent measure_text(Text& t, const FontContext& ctx, std::string_view text, bool keep) {
    if (keep) {
        t.advances.clear();
    }
    TextExtent e{0, ctx.size};
    // An undrawable size measures as width 0, and no advances are kept.
    if (!drawable_size(ctx)) {
        return e;
    }
    int32_t s = text_scale(t);
    select_font(t, ctx, s);
    for (size_t i = 0; i < text.size();) {
        size_t n = sjis::char_length(text, i);
        int32_t a = advance_of(t, ctx, text.substr(i, n), s);
        if (keep) {
            t.advances.push_back(a);
        }
        e.width += a;
        i += n;
    }
    return e;
}

void measure_layout(Text& t, const FontContext& ctx, std::string_view text) {
    t.advances.clear();
    if (!drawable_size(ctx)) {
        // One zero for each character keeps the list as long as the text, so it can still be
        // indexed by character.
        t.advances.assign(sjis::char_count(text), 0);
        return;
    }
    int32_t s = text_scale(t);
    select_font(t, ctx, s);
    for (size_t i = 0; i < text.size();) {
        size_t n = sjis::char_length(text, i);
        t.advances.push_back(advance_of(t, ctx, text.substr(i, n), s, false));
        i += n;
    }
}

DrawnText draw_text(Text& t, const FontContext& ctx, int32_t page, std::string_view text) {
    DrawnText result;
    Page* dst = find_page(t.graphics.pages, page);
    if (text.empty() || !dst || !drawable_size(ctx)) {
        return result;
    }
    prepare_strip(t, ctx.size);
    int32_t s = text_scale(t);
    // Also selects the font and sizes the buffer for rasterise, and keeps one advance per
    // character for the loop below.
    TextExtent e = measure_text(t, ctx, text, true);
    result.rect = {ctx.x, ctx.y, e.width, ctx.size};
    result.advance = e.width;
    // The extent serves one drawing: it replaces the measured width, plus one pixel, so 299 gives
    // 300. The early return above leaves it in place for a later call.
    if (t.line_extent) {
        result.advance = result.rect.width = *t.line_extent + 1;
        t.line_extent.reset();
    }
    Page& strip = *t.strip;
    GlyphCache& cache = t.cache;
    bool use_cache = ctx.cache_usable && cache.open();
    int32_t column = 0;
    size_t index = 0;
    // i counts bytes and index counts characters; they part at the first double-byte character.
    for (size_t i = 0; i < text.size(); ++index) {
        size_t n = sjis::char_length(text, i);
        std::string_view ch = text.substr(i, n);
        i += n;
        int32_t adv = t.advances[index];
        uint16_t key = glyph_key(ch);
        // A glyph cut off by the strip's edge is rasterised clipped and kept out of the cache,
        // which would otherwise hold a partial image.
        bool fits = ctx.size <= strip.height && column + adv <= strip.width;
        if (const uint8_t* image = use_cache ? cache.image(key) : nullptr; image && fits) {
            int32_t rows = std::min(cache.rows(), strip.height);
            int32_t width = std::min<int32_t>(cache.advance[key], strip.width - column);
            for (int32_t r = 0; r < rows; ++r) {
                std::memcpy(strip.row(r) + column, image + size_t(r) * cache.advance[key],
                            size_t(width));
            }
        } else {
            rasterise(t, ctx, ch, s, adv, column);
            if (use_cache && !cache.image(key) && fits && cache.rows() <= strip.height) {
                store_glyph(cache, key, adv, strip.row(0) + column, strip.stride);
            }
        }
        column += adv;
    }
    // Text wider than the strip is painted only up to the strip's width, though the result keeps
    // the full one.
    Rect painted{0, 0, std::min(result.rect.width, strip.width),
                 std::min(result.rect.height, strip.height)};
    Page* alpha = dst->alpha ? find_page(t.graphics.pages, dst->alpha) : nullptr;
    EffectPlan plan = plan_effect(t, ctx);
    // Effects are painted before the text so that the glyphs end on top of their shadow and
    // outline.
    for (const auto& [offset, colour] : plan.passes) {
        paint(t, *dst, alpha, painted, ctx.x, ctx.y, offset, colour);
    }
    paint(t, *dst, alpha, painted, ctx.x, ctx.y, {0, 0}, ctx.colour);
    // The redrawn area also takes in the effect's overhang; the returned rectangle does not. The
    // pen in ctx is left unmoved, and the caller gets the advance to move it by.
    Rect grown = result.rect;
    grown.width += plan.grow_w;
    grown.height += plan.grow_h;
    invalidate_page(t.graphics, page, grown);
    return result;
}

void set_line_extent(Text& t, int32_t width) {
    t.line_extent = width;
}

} // namespace tovrel
