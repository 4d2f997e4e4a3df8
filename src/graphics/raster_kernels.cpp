/*
 * Copies, blends and fills rectangles between 8-bit and 24-bit pages one row at a time. Each
 * function settles which depth combinations it accepts, returning without drawing for the rest,
 * then finds the row addresses and leaves most of the blending arithmetic to the RowKernels it is
 * given. Copies between pages go through for_each_row, which picks a row order for overlapping
 * areas, while stable_row deals with overlap inside a row. Indexed sources are widened by
 * row_as_24bit when the target is 24-bit.
 */
#include "graphics/raster_kernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovrel {
namespace {

// Visits the rows of a copy in the order that keeps a same-page copy correct:
// bottom-up when the destination lies below the source.
template <typename F>
void for_each_row(const Page& src, const Rect& s, const Page& dst, int32_t dy, F f) {
    // With s.y 10, height 5 and dy 12, going top-down would write row 12 first and destroy the
    // source of r = 2 before it was read. Bottom-up starts by writing row 16 from row 14. Sameness
    // is judged by the address of the Page object.
    if (&src == &dst && dy > s.y) {
        for (int32_t r = s.height - 1; r >= 0; --r) {
            f(r);
        }
    } else {
        for (int32_t r = 0; r < s.height; ++r) {
            f(r);
        }
    }
}

// The source row, through a buffer when it is also written (same page).
const uint8_t* stable_row(const uint8_t* row, size_t bytes, bool shared,
                          std::vector<uint8_t>& buffer) {
    if (!shared) {
        return row;
    }
    std::memcpy(buffer.data(), row, bytes);
    return buffer.data();
}

uint8_t channel_of(uint32_t colour, int byte) {
    // Byte 0 is the highest of the three: colour 0x112233 gives 0x11, 0x22 and 0x33 for bytes 0, 1
    // and 2.
    return static_cast<uint8_t>(colour >> (16 - 8 * byte));
}

// Source row y of s as 24-bit bytes: the row itself, or its indices expanded
// through the colour table into buffer.
const uint8_t* row_as_24bit(const Page& src, const Rect& s, int32_t y, uint8_t* buffer) {
    // For a 24-bit page the buffer is never touched, so callers pass the data of an empty vector
    // then. For an 8-bit page it needs three bytes per pixel of s.width.
    const uint8_t* row = src.row(y) + size_t(s.x) * src.bytes_per_pixel();
    if (!src.is8bit) {
        return row;
    }
    for (int32_t i = 0; i < s.width; ++i) {
        const uint8_t* entry = &src.palette[size_t(row[i]) * 4];
        buffer[size_t(i) * 3 + 0] = entry[0];
        buffer[size_t(i) * 3 + 1] = entry[1];
        buffer[size_t(i) * 3 + 2] = entry[2];
    }
    return buffer;
}

} // namespace

void copy_rect(const Page& src, const Rect& s, Page& dst, int32_t dx, int32_t dy) {
    if (!src.is8bit && dst.is8bit) {
        return;
    }
    size_t dst_bytes = size_t(s.width) * dst.bytes_per_pixel();
    std::vector<uint8_t> buffer(src.is8bit && !dst.is8bit ? dst_bytes : 0);
    for_each_row(src, s, dst, dy, [&](int32_t r) {
        uint8_t* out = dst.row(dy + r) + size_t(dx) * dst.bytes_per_pixel();
        if (src.is8bit == dst.is8bit) {
            // memmove, because on the same page the two spans can overlap within one row, which
            // the row order cannot help with.
            std::memmove(out, src.row(s.y + r) + size_t(s.x) * src.bytes_per_pixel(), dst_bytes);
        } else {
            std::memcpy(out, row_as_24bit(src, s, s.y + r, buffer.data()), dst_bytes);
        }
    });
}

void blend_rect(const RowKernels& k, const Page& src, const Rect& s, Page& dst, int32_t dx,
                int32_t dy, int t) {
    if (dst.is8bit && !src.is8bit) {
        return;
    }
    size_t bytes = size_t(s.width) * dst.bytes_per_pixel();
    bool shared = &src == &dst;
    std::vector<uint8_t> expanded(src.is8bit && !dst.is8bit ? bytes : 0);
    std::vector<uint8_t> copy(shared ? bytes : 0);
    for_each_row(src, s, dst, dy, [&](int32_t r) {
        uint8_t* out = dst.row(dy + r) + size_t(dx) * dst.bytes_per_pixel();
        // After the early return an 8-bit target implies an 8-bit source, so the indices
        // themselves are blended and no colour table is consulted.
        const uint8_t* in =
            dst.is8bit ? src.row(s.y + r) + s.x : row_as_24bit(src, s, s.y + r, expanded.data());
        k.blend(out, out, stable_row(in, bytes, shared, copy), bytes, t);
    });
}

void alpha_copy_rect(const RowKernels& k, const Page& src, const Page& src_alpha, const Rect& s,
                     Page& dst, Page* dst_alpha, int32_t dx, int32_t dy, int t) {
    // At t 255 or more nothing is drawn, and dst_alpha stays as it was too. Negative values are
    // raised to 0 below.
    if (t >= 255 || dst.is8bit) {
        return;
    }
    t = std::max(t, 0);
    size_t bytes = size_t(s.width) * 3;
    bool shared = &src == &dst;
    bool shared_alpha = dst_alpha == &src_alpha;
    std::vector<uint8_t> expanded(src.is8bit ? bytes : 0);
    std::vector<uint8_t> copy(shared ? bytes : 0);
    std::vector<uint8_t> alpha_copy(size_t(s.width));
    for_each_row(src, s, dst, dy, [&](int32_t r) {
        const uint8_t* a = src_alpha.row(s.y + r) + s.x;
        if (shared_alpha) {
            a = stable_row(a, size_t(s.width), true, alpha_copy);
        }
        const uint8_t* in = row_as_24bit(src, s, s.y + r, expanded.data());
        k.alpha_blend(dst.row(dy + r) + size_t(dx) * 3, stable_row(in, bytes, shared, copy), a,
                      size_t(s.width), t);
        // The merge receives the source transparency alone; the extra t affects only the colour
        // blend.
        if (dst_alpha) {
            k.alpha_merge(dst_alpha->row(dy + r) + dx, a, size_t(s.width));
        }
    });
}

void add_rect(const RowKernels& k, const Page& src, const Rect& s, Page& dst, int32_t dx,
              int32_t dy, int t) {
    if (src.is8bit || dst.is8bit) {
        return;
    }
    // The kernel wants a strength instead of a transparency: t 55 gives 200, t 300 gives 0 and t
    // -10 gives 255.
    int weight = std::clamp(255 - t, 0, 255);
    size_t bytes = size_t(s.width) * 3;
    bool shared = &src == &dst;
    std::vector<uint8_t> copy(shared ? bytes : 0);
    for_each_row(src, s, dst, dy, [&](int32_t r) {
        const uint8_t* in = src.row(s.y + r) + size_t(s.x) * 3;
        k.add(dst.row(dy + r) + size_t(dx) * 3, stable_row(in, bytes, shared, copy), bytes, weight);
    });
}

void fill_rect(Page& page, const Rect& r, uint32_t colour) {
    size_t bytes = size_t(r.width) * page.bytes_per_pixel();
    // Only the first row is computed; the others are copied from it. The rectangle needs at least
    // one row, since this one is written before the height is looked at. On an 8-bit page the low
    // byte of the colour is the index.
    uint8_t* first = page.row(r.y) + size_t(r.x) * page.bytes_per_pixel();
    if (page.is8bit) {
        std::memset(first, static_cast<uint8_t>(colour), bytes);
    } else {
        for (int32_t i = 0; i < r.width; ++i) {
            first[size_t(i) * 3 + 0] = channel_of(colour, 0);
            first[size_t(i) * 3 + 1] = channel_of(colour, 1);
            first[size_t(i) * 3 + 2] = channel_of(colour, 2);
        }
    }
    for (int32_t y = 1; y < r.height; ++y) {
        std::memcpy(page.row(r.y + y) + size_t(r.x) * page.bytes_per_pixel(), first, bytes);
    }
}

void blend_fill_rect(const RowKernels& k, Page& page, const Rect& r, uint32_t colour, int t) {
    // b runs from 1 to 256, and the two weights in the 8-bit formula add up to 257. For t 127, b
    // is 128, so value 100 under colour 200 gives (128 * 100 + 129 * 200) >> 8 = 150.
    int b = std::clamp(t, 0, 255) + 1;
    for (int32_t y = 0; y < r.height; ++y) {
        uint8_t* row = page.row(r.y + y) + size_t(r.x) * page.bytes_per_pixel();
        if (!page.is8bit) {
            k.blend_fill(row, size_t(r.width), colour, b);
            continue;
        }
        // The colour is taken whole here, as an index.
        for (int32_t i = 0; i < r.width; ++i) {
            // The 64-bit arithmetic holds the product of a full 32-bit colour and a weight of up
            // to 256; only the low byte of the result is stored.
            uint64_t v = (uint64_t(b) * row[i] + uint64_t(257 - b) * colour) >> 8;
            row[i] = static_cast<uint8_t>(v);
        }
    }
}

void mask_fill(const RowKernels& k, const Page& mask, const Rect& m, Page& dst, Page* dst_alpha,
               int32_t dx, int32_t dy, uint32_t colour) {
    // With a 24-bit target and an 8-bit mask the two cannot be the same page, so the rows are
    // simply taken top-down.
    if (dst.is8bit || !mask.is8bit) {
        return;
    }
    for (int32_t y = 0; y < m.height; ++y) {
        const uint8_t* mr = mask.row(m.y + y) + m.x;
        k.mask_fill(dst.row(dy + y) + size_t(dx) * 3, mr, size_t(m.width), colour);
        if (dst_alpha) {
            k.alpha_merge(dst_alpha->row(dy + y) + dx, mr, size_t(m.width));
        }
    }
}

} // namespace tovrel
