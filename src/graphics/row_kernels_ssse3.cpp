// SSSE3 forms of the per-pixel blends (this file alone is compiled for SSSE3
// and runs only after the processor check): one byte shuffle spreads the
// weights of a vector's pixels over their channel bytes and one byte
// multiply-add takes d - s, in the exact select-free form of the AVX2 file.
// The other row kernels are the SSE2 ones.
#include "graphics/row_kernels.h"

#include <tmmintrin.h>

namespace tovrel {
namespace {

inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Shuffles that take the weights of 16 pixels (one byte each) to the 16-bit
// lanes of their 48 channel bytes: [vector k][half] for the unpacked low and
// high halves of pixel vector k.
struct WeightShuffles {
    alignas(16) int8_t bytes[3][2][16];
};

constexpr WeightShuffles make_weight_shuffles() {
    WeightShuffles w{};
    for (int k = 0; k < 3; ++k) {
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < 8; ++i) {
                int byte = 16 * k + 8 * half + i;
                w.bytes[k][half][2 * i] = static_cast<int8_t>(byte / 3);
                w.bytes[k][half][2 * i + 1] = -128; // zero high byte
            }
        }
    }
    return w;
}

constexpr WeightShuffles kWeightShuffles = make_weight_shuffles();

inline __m128i weights_of(__m128i b, int k, int half) {
    return _mm_shuffle_epi8(
        b, _mm_load_si128(reinterpret_cast<const __m128i*>(kWeightShuffles.bytes[k][half])));
}

// b of 0-1 to 0 and 254-255 to 255.
inline __m128i exact_weights(__m128i b) {
    b = _mm_add_epi8(b, _mm_cmpeq_epi8(b, _mm_set1_epi8(1)));
    return _mm_sub_epi8(b, _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(254))));
}

inline bool all_equal(__m128i b, __m128i value) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(b, value)) == 0xFFFF;
}

// Every byte 0 or 255: each equals its sign spread over the byte.
inline bool only_kept_or_copied(__m128i b) {
    return all_equal(b, _mm_cmpgt_epi8(_mm_setzero_si128(), b));
}

// ds is the byte interleave of d and s, d + 256 s per lane; its multiply-add
// with (1, -1) is d - s, and (b (d - s) + d + 256 s) >> 8 the blend.
inline __m128i blend_half(__m128i ds, __m128i w) {
    const __m128i plus_minus = _mm_set1_epi16(static_cast<short>(0xFF01));
    __m128i diff = _mm_maddubs_epi16(ds, plus_minus);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(w, diff), ds), 8);
}

// Pixel vector k (16 of the 48 bytes) of 16 pixels through the exact
// weights b; a template so that the three vectors are written out in line
// and their sources stay in registers.
template <int k> inline void blend_vector(uint8_t* d, __m128i s, __m128i b) {
    __m128i vd = load(d + 16 * k);
    __m128i lo = blend_half(_mm_unpacklo_epi8(vd, s), weights_of(b, k, 0));
    __m128i hi = blend_half(_mm_unpackhi_epi8(vd, s), weights_of(b, k, 1));
    store(d + 16 * k, _mm_packus_epi16(lo, hi));
}

// 16 pixels of d with the sources s[3] through the exact weights b.
inline void blend_16_pixels(uint8_t* d, const __m128i s[3], __m128i b) {
    blend_vector<0>(d, s[0], b);
    blend_vector<1>(d, s[1], b);
    blend_vector<2>(d, s[2], b);
}

void alpha_blend(uint8_t* d, const uint8_t* s, const uint8_t* a, size_t pixels, int t) {
    const __m128i extra = _mm_set1_epi8(static_cast<char>(t));
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        __m128i b = exact_weights(_mm_adds_epu8(load(a + i), extra));
        const __m128i vs[3] = {load(s + 3 * i), load(s + 3 * i + 16), load(s + 3 * i + 32)};
        // Wholly kept runs are skipped, wholly opaque runs copied; one test
        // sends the runs that are neither straight to the blend.
        if (only_kept_or_copied(b)) {
            if (all_equal(b, _mm_set1_epi8(-1))) {
                continue;
            }
            if (all_equal(b, _mm_setzero_si128())) {
                for (int k = 0; k < 3; ++k) {
                    store(d + 3 * i + 16 * k, vs[k]);
                }
                continue;
            }
        }
        blend_16_pixels(d + 3 * i, vs, b);
    }
    if (i < pixels) {
        kScalarRowKernels.alpha_blend(d + 3 * i, s + 3 * i, a + i, pixels - i, t);
    }
}

void mask_fill(uint8_t* d, const uint8_t* m, size_t pixels, uint32_t colour) {
    alignas(16) uint8_t c48[48];
    repeat_colour(colour, c48, sizeof c48);
    const __m128i vc[3] = {load(c48), load(c48 + 16), load(c48 + 32)};
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        __m128i b = exact_weights(load(m + i));
        if (only_kept_or_copied(b)) {
            if (all_equal(b, _mm_set1_epi8(-1))) {
                continue;
            }
            if (all_equal(b, _mm_setzero_si128())) {
                for (int k = 0; k < 3; ++k) {
                    store(d + 3 * i + 16 * k, vc[k]);
                }
                continue;
            }
        }
        blend_16_pixels(d + 3 * i, vc, b);
    }
    if (i < pixels) {
        kScalarRowKernels.mask_fill(d + 3 * i, m + i, pixels - i, colour);
    }
}

// The other kernels are the SSE2 forms.
void blend(uint8_t* out, const uint8_t* d, const uint8_t* s, size_t bytes, int t) {
    kSse2RowKernels.blend(out, d, s, bytes, t);
}
void alpha_merge(uint8_t* da, const uint8_t* a, size_t bytes) {
    kSse2RowKernels.alpha_merge(da, a, bytes);
}
void add(uint8_t* d, const uint8_t* s, size_t bytes, int k) {
    kSse2RowKernels.add(d, s, bytes, k);
}
void blend_fill(uint8_t* d, size_t pixels, uint32_t colour, int b) {
    kSse2RowKernels.blend_fill(d, pixels, colour, b);
}
void bilinear_row(uint8_t* out, const uint8_t* row, const int32_t* offset, const uint32_t* weight,
                  size_t columns) {
    kSse2RowKernels.bilinear_row(out, row, offset, weight, columns);
}

} // namespace

const RowKernels kSsse3RowKernels = {"ssse3", blend,      alpha_blend, alpha_merge,
                                     add,     blend_fill, mask_fill,   bilinear_row};

} // namespace tovrel
