/*
 * Shrinks page pixels by averaging four samples per output pixel, and copies the result back onto
 * a page. reduce_page is reduce_rect over a whole page with tightly packed rows, the layout
 * draw_thumbnail expects.
 */
#include "persist/thumbnail.h"

#include <cstring>

namespace tovrel {

void reduce_rect(const Page& src, const Rect& from, int32_t w, int32_t h, uint8_t* out,
                 size_t out_stride) {
    const int64_t W = from.width;
    const int64_t H = from.height;
    const int64_t cw = W / w;
    const int64_t ch = H / h;
    // The four samples inside a cell, as fractions of its size.
    const int64_t sx[4] = {cw / 5, 3 * cw / 5, 4 * cw / 5, 2 * cw / 5};
    // Paired by index with sx, so each sample has its own row and column. A 10 x 10 cell is read
    // at (2,2), (6,8), (8,4) and (4,6).
    const int64_t sy[4] = {ch / 5, 4 * ch / 5, 2 * ch / 5, 3 * ch / 5};
    for (int32_t i = 0; i < h; ++i) {
        int64_t top = i * H / h;
        uint8_t* o = out + size_t(i) * out_stride;
        for (int32_t j = 0; j < w; ++j) {
            // Computed from j each time, not by adding cw, so rounding does not build up: 10
            // pixels reduced to 4 start at 0, 2, 5 and 7.
            int64_t left = j * W / w;
            unsigned sum[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                int64_t x = std::min(left + sx[k], W - 1) + from.x;
                int64_t y = std::min(top + sy[k], H - 1) + from.y;
                const uint8_t* p = src.row(static_cast<int32_t>(y)) + 3 * x;
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
            }
            // Four bytes add up to at most 1020, so the shifted average fits a byte.
            o[3 * j] = static_cast<uint8_t>(sum[0] >> 2);
            o[3 * j + 1] = static_cast<uint8_t>(sum[1] >> 2);
            o[3 * j + 2] = static_cast<uint8_t>(sum[2] >> 2);
        }
    }
}

Thumbnail reduce_page(const Page& src, int32_t w, int32_t h) {
    Thumbnail t{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 3)};
    reduce_rect(src, Rect{0, 0, src.width, src.height}, w, h, t.pixels.data(), size_t(w) * 3);
    return t;
}

Rect draw_thumbnail(const Thumbnail& t, Page& dst, int32_t x, int32_t y) {
    Rect d{x, y, t.width, t.height};
    if (t.empty() || dst.is8bit || clip_rect(dst, d)) {
        return {};
    }
    for (int32_t row = 0; row < d.height; ++row) {
        // Clipping may have moved d, so d.x - x and d.y - y are the columns and rows cut off.
        // Drawn at x = -5, each row starts at the thumbnail's sixth pixel.
        const uint8_t* from =
            t.pixels.data() + (size_t(d.y - y + row) * size_t(t.width) + size_t(d.x - x)) * 3;
        std::memcpy(dst.row(d.y + row) + 3 * size_t(d.x), from, size_t(d.width) * 3);
    }
    return d;
}

} // namespace tovrel
