/*
 * Shrinks a glyph image to a quarter of its size in each direction, turning each 4 by 4 block into
 * one grey byte. Blocks wholly inside the buffer are summed directly; those that cross an edge go
 * through a slower path that gives the same weights.
 */
#include "text/glyph_reduce.h"

namespace tovrel {
namespace {

unsigned sample(const uint8_t* buffer, int32_t w, int32_t h, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) {
        // Outside counts as white, so a block over the edge fades out instead of reading beyond
        // the buffer.
        return 255;
    }
    return buffer[size_t(y) * size_t(w) + size_t(x)];
}

unsigned block_slow(const uint8_t* buffer, int32_t w, int32_t h, int32_t c, int32_t r4) {
    unsigned border = 0, inner = 0;
    for (int32_t dy = 0; dy < 4; ++dy) {
        for (int32_t dx = 0; dx < 4; ++dx) {
            unsigned v = sample(buffer, w, h, c + dx, r4 + dy);
            bool centre = (dy == 1 || dy == 2) && (dx == 1 || dx == 2);
            (centre ? inner : border) += v;
        }
    }
    // The four inner pixels count twice and the twelve border ones once, which makes 20: all white
    // stays 255, and one black inner pixel gives 229.
    return (2 * inner + border) / 20;
}

} // namespace

void reduce_glyph(const uint8_t* buffer, int32_t w, int32_t h, int32_t first_column, int32_t rows,
                  int32_t n, uint8_t* out, size_t out_stride) {
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* o = out + size_t(r) * out_stride;
        const int32_t r4 = 4 * r;
        const bool rows_inside = r4 >= 0 && r4 + 4 <= h;
        for (int32_t k = 0; k < n; ++k) {
            // The first column may be negative, which sends the block to the slow path.
            const int32_t c = first_column + 4 * k;
            if (!rows_inside || c < 0 || c + 4 > w) {
                o[k] = uint8_t(block_slow(buffer, w, h, c, r4));
                continue;
            }
            // Buffer rows follow one another without padding, so adding w moves down one row.
            const uint8_t* p0 = buffer + size_t(r4) * size_t(w) + size_t(c);
            const uint8_t* p1 = p0 + w;
            const uint8_t* p2 = p1 + w;
            const uint8_t* p3 = p2 + w;
            unsigned border = unsigned(p0[0]) + p0[1] + p0[2] + p0[3] + p3[0] + p3[1] + p3[2] +
                              p3[3] + p1[0] + p1[3] + p2[0] + p2[3];
            unsigned inner = unsigned(p1[1]) + p1[2] + p2[1] + p2[2];
            o[k] = uint8_t((2 * inner + border) / 20);
        }
    }
}

} // namespace tovrel
