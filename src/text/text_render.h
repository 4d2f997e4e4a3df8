// Measuring and drawing one line of Shift-JIS text with a pen: the glyphs come
// from the open glyph cache or the rasteriser (at scale 4, reduced 4 x 4, or 1),
// are assembled in the glyph strip and painted with the pen's effect.
#pragma once

#include "graphics/page.h"
#include "text/text.h"

#include <cstdint>
#include <string_view>

namespace tovrel {

// 1 or 4, from the anti-aliasing mode (and the skipping test in mode 2).
int32_t text_scale(Text& t);
// Whether the open cache holds the context's face and size at this scale.
bool cache_matches(Text& t, const FontContext& ctx);

struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;
};
// With keep the per-character advances go to t.advances. A pen whose size or
// width lies outside 1..1024 measures 0 and draws nothing.
TextExtent measure_text(Text& t, const FontContext& ctx, std::string_view text, bool keep);

// The advances of the characters as the message window's line layout counts
// them (single-byte characters not narrowed), into t.advances.
void measure_layout(Text& t, const FontContext& ctx, std::string_view text);

struct DrawnText {
    int32_t advance = 0;
    Rect rect;
};
// At the pen's position, in its colour and effect; the grown rectangle is
// invalidated. A page that is not live or is 8-bit gets nothing drawn.
DrawnText draw_text(Text& t, const FontContext& ctx, int32_t page, std::string_view text);

// The next draw reports width + 1 as its advance and its rectangle's width.
void set_line_extent(Text& t, int32_t width);

} // namespace tovrel
