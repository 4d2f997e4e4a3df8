// Thumbnails: a rectangle of a 24-bit page reduced by sampling four pixels of
// each cell, and the copy of a thumbnail onto a page.
#pragma once

#include "graphics/page.h"
#include "persist/saved_state.h"

namespace tovrel {

// Reduces the source rectangle (inside the page) to w x h pixels of 3 bytes
// written to out with the row stride given.
void reduce_rect(const Page& src, const Rect& from, int32_t w, int32_t h, uint8_t* out,
                 size_t out_stride);

// The whole 24-bit page reduced to w x h (both positive).
Thumbnail reduce_page(const Page& src, int32_t w, int32_t h);

// Copies the thumbnail onto a 24-bit page at (x, y), clipped; the changed
// rectangle, empty when nothing was drawn.
Rect draw_thumbnail(const Thumbnail& t, Page& dst, int32_t x, int32_t y);

} // namespace tovrel
