/*
 * Plain C++ forms of the row kernels, gathered in the kScalarRowKernels table. The vector kernels
 * call them for the pixels left after their last whole vector, so rounding and thresholds here
 * must match theirs exactly, or the end of a row would differ from its start. The blends weigh
 * destination and source by factors that sum to 257, so white over white stays 255: 255 * 257 =
 * 65535, and 65535 >> 8 = 255.
 */
#include "graphics/row_kernels.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

uint8_t channel_of(uint32_t colour, size_t byte) {
    // Pixel bytes are blue, green, red; the colour value is 0x00BBGGRR.
    return static_cast<uint8_t>(colour >> (16 - 8 * byte));
}

void blend(uint8_t* out, const uint8_t* d, const uint8_t* s, size_t bytes, int t) {
    unsigned wd = unsigned(t) + 1, ws = 256 - unsigned(t);
    for (size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>((wd * d[i] + ws * s[i]) >> 8);
    }
}

void alpha_blend(uint8_t* d, const uint8_t* s, const uint8_t* a, size_t pixels, int t) {
    for (size_t i = 0; i < pixels; ++i, d += 3, s += 3) {
        // e is the weight of d. With e = 128, d = 100 and s = 200 the result is (12800 + 129 *
        // 200) >> 8 = 150. Sums a + t of 254 and up keep d, and sums of 0 or 1 copy s, so both
        // ends are exact.
        unsigned e = unsigned(a[i]) + unsigned(t) + 1;
        if (e >= 255) {
            continue;
        }
        if (e <= 2) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<uint8_t>((e * d[c] + (257 - e) * s[c]) >> 8);
        }
    }
}

void alpha_merge(uint8_t* da, const uint8_t* a, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        // The + 1 lets 255 leave da unchanged, while 0 still gives 0.
        da[i] = static_cast<uint8_t>((unsigned(da[i]) * (unsigned(a[i]) + 1)) >> 8);
    }
}

void add(uint8_t* d, const uint8_t* s, size_t bytes, int k) {
    for (size_t i = 0; i < bytes; ++i) {
        unsigned v = d[i] + ((unsigned(k) * s[i]) >> 8);
        d[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void blend_fill(uint8_t* d, size_t pixels, uint32_t colour, int b) {
    unsigned fixed[3];
    for (size_t c = 0; c < 3; ++c) {
        // b already includes the + 1 that blend adds to t, hence 257 - b here.
        fixed[c] = unsigned(channel_of(colour, c)) * (257 - unsigned(b));
    }
    for (size_t i = 0; i < pixels; ++i, d += 3) {
        for (size_t c = 0; c < 3; ++c) {
            d[c] = static_cast<uint8_t>((fixed[c] + unsigned(b) * d[c]) >> 8);
        }
    }
}

void mask_fill(uint8_t* d, const uint8_t* m, size_t pixels, uint32_t colour) {
    uint8_t c[3] = {channel_of(colour, 0), channel_of(colour, 1), channel_of(colour, 2)};
    for (size_t i = 0; i < pixels; ++i, d += 3) {
        unsigned mv = m[i];
        if (mv >= 254) {
            continue;
        }
        if (mv <= 1) {
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
            continue;
        }
        unsigned e = mv + 1;
        for (int k = 0; k < 3; ++k) {
            d[k] = static_cast<uint8_t>(((257 - e) * c[k] + e * d[k]) >> 8);
        }
    }
}

void bilinear_row(uint8_t* out, const uint8_t* row, const int32_t* offset, const uint32_t* weight,
                  size_t columns) {
    for (size_t k = 0; k < columns; ++k, out += 3) {
        const uint8_t* p = row + offset[k];
        // The low half weighs the pixel at the offset, the high half its right neighbour, in parts
        // of 16384. Values 100 and 200 with w = 12288 and c = 4096 give 2048000 >> 14 = 125.
        uint32_t c = weight[k] >> 16, w = weight[k] & 0xFFFF;
        out[0] = static_cast<uint8_t>((p[0] * w + p[3] * c) >> 14);
        out[1] = static_cast<uint8_t>((p[1] * w + p[4] * c) >> 14);
        out[2] = static_cast<uint8_t>((p[2] * w + p[5] * c) >> 14);
    }
}

} // namespace

void repeat_colour(uint32_t colour, uint8_t* out, size_t bytes) {
    const uint8_t bgr[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour)};
    // These three bytes are written whatever bytes says, so out needs room for at least 3.
    std::memcpy(out, bgr, 3);
    // Doubling the filled part: a handful of copies for a vector's worth.
    for (size_t filled = 3; filled < bytes; filled *= 2) {
        std::memcpy(out + filled, out, std::min(filled, bytes - filled));
    }
}

const RowKernels kScalarRowKernels = {"scalar", blend,      alpha_blend, alpha_merge,
                                      add,      blend_fill, mask_fill,   bilinear_row};
} // namespace tovrel
