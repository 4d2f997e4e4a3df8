// Drawing kernels shared by the raster calls, sprites, text and presentation.
// Rectangles are already clipped to both pages. When source and destination
// are the same page the result is as if the source were copied first.
#pragma once

#include "graphics/page.h"
#include "graphics/row_kernels.h"

namespace tovrel {

// 8 to 8, 24 to 24, and 8 to 24 through the source's colour table.
void copy_rect(const Page& src, const Rect& s, Page& dst, int32_t dx, int32_t dy);
// Uniform transparency t (0..255) into a 24-bit page, or between 8-bit pages.
void blend_rect(const RowKernels& k, const Page& src, const Rect& s, Page& dst, int32_t dx,
                int32_t dy, int t);
// Through src_alpha (indexed at the source position) and an extra transparency
// t into a 24-bit page; dst_alpha, when given, takes the source transparency.
void alpha_copy_rect(const RowKernels& k, const Page& src, const Page& src_alpha, const Rect& s,
                     Page& dst, Page* dst_alpha, int32_t dx, int32_t dy, int t);
// Additive 24-bit copy with transparency t.
void add_rect(const RowKernels& k, const Page& src, const Rect& s, Page& dst, int32_t dx,
              int32_t dy, int t);
void fill_rect(Page& page, const Rect& r, uint32_t colour);
void blend_fill_rect(const RowKernels& k, Page& page, const Rect& r, uint32_t colour, int t);
// A colour through an 8-bit transparency mask into a 24-bit page.
void mask_fill(const RowKernels& k, const Page& mask, const Rect& m, Page& dst, Page* dst_alpha,
               int32_t dx, int32_t dy, uint32_t colour);

} // namespace tovrel
