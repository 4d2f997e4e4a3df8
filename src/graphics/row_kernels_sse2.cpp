// SSE2 forms of the row kernels: 16-bit lanes hold the products exactly, so
// every result equals the scalar reference byte for byte.
#include "graphics/row_kernels.h"

#include <cstring>
#include <emmintrin.h>

namespace tovrel {
namespace {

inline __m128i lo16(__m128i v) {
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline __m128i hi16(__m128i v) {
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

void blend(uint8_t* out, const uint8_t* d, const uint8_t* s, size_t bytes, int t) {
    __m128i wd = _mm_set1_epi16(static_cast<short>(t + 1));
    __m128i ws = _mm_set1_epi16(static_cast<short>(256 - t));
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i vd = load(d + i), vs = load(s + i);
        __m128i l = _mm_add_epi16(_mm_mullo_epi16(lo16(vd), wd), _mm_mullo_epi16(lo16(vs), ws));
        __m128i h = _mm_add_epi16(_mm_mullo_epi16(hi16(vd), wd), _mm_mullo_epi16(hi16(vs), ws));
        store(out + i, _mm_packus_epi16(_mm_srli_epi16(l, 8), _mm_srli_epi16(h, 8)));
    }
    kScalarRowKernels.blend(out + i, d + i, s + i, bytes - i, t);
}

// The per-pixel blends in the exact select-free form of the AVX2 file: with
// b = a + t (saturated), 0-1 mapped to 0 and 254-255 to 255,
// ((b + 1) d + (256 - b) s) >> 8 = (b (d - s) + d + 256 s) >> 8.
inline __m128i exact_weights(__m128i b) {
    b = _mm_add_epi8(b, _mm_cmpeq_epi8(b, _mm_set1_epi8(1)));
    return _mm_sub_epi8(b, _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(254))));
}

inline bool all_equal(__m128i b, __m128i value) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(b, value)) == 0xFFFF;
}

// Eight pixels' weights (16-bit lanes) spread over their 24 channel bytes as
// three vectors of eight lanes: pixels 0 0 0 1 1 1 2 2, 2 3 3 3 4 4 4 5,
// 5 5 6 6 6 7 7 7. The outer two take their pixels from one half of x, put
// into both halves first.
inline void spread_weights(__m128i x, __m128i out[3]) {
    __m128i low = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 1, 0));
    __m128i high = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 2, 3, 2));
    out[0] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(low, _MM_SHUFFLE(1, 0, 0, 0)),
                                 _MM_SHUFFLE(2, 2, 1, 1));
    out[1] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 2)),
                                 _MM_SHUFFLE(1, 0, 0, 0));
    out[2] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, _MM_SHUFFLE(2, 2, 1, 1)),
                                 _MM_SHUFFLE(3, 3, 3, 2));
}

// Weights of 16 pixels for their 48 channel bytes: [vector][half].
inline void weights_of_16(__m128i b, __m128i w[6]) {
    spread_weights(lo16(b), w);
    spread_weights(hi16(b), w + 3);
}

// One half of a vector of pixel bytes: ds = d + 256 s and ss = 257 s in each
// lane (the byte interleaves of d with s and of s with itself), so ss - ds is
// s - d and ds - b (s - d) the sum above; it lies in 0..65535, which the
// 16-bit lanes hold exactly. Written this way every step can overwrite its
// input, which spares the register copies of two-operand SSE2.
inline __m128i blend_half(__m128i ds, __m128i ss, __m128i w) {
    return _mm_srli_epi16(_mm_sub_epi16(ds, _mm_mullo_epi16(w, _mm_sub_epi16(ss, ds))), 8);
}

// 16 pixels of d with s through the exact weights b.
inline void blend_16_pixels(uint8_t* p, const uint8_t* q, __m128i b) {
    __m128i w[6];
    weights_of_16(b, w);
    for (int k = 0; k < 3; ++k) {
        __m128i vd = load(p + 16 * k), vs = load(q + 16 * k);
        __m128i lo = blend_half(_mm_unpacklo_epi8(vd, vs), _mm_unpacklo_epi8(vs, vs), w[2 * k]);
        __m128i hi = blend_half(_mm_unpackhi_epi8(vd, vs), _mm_unpackhi_epi8(vs, vs), w[2 * k + 1]);
        store(p + 16 * k, _mm_packus_epi16(lo, hi));
    }
}

void alpha_blend(uint8_t* d, const uint8_t* s, const uint8_t* a, size_t pixels, int t) {
    const __m128i extra = _mm_set1_epi8(static_cast<char>(t));
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        __m128i b = exact_weights(_mm_adds_epu8(load(a + i), extra));
        // Wholly kept runs are skipped, wholly opaque runs copied.
        if (all_equal(b, _mm_set1_epi8(-1))) {
            continue;
        }
        uint8_t* p = d + 3 * i;
        const uint8_t* q = s + 3 * i;
        if (all_equal(b, _mm_setzero_si128())) {
            std::memcpy(p, q, 48);
            continue;
        }
        blend_16_pixels(p, q, b);
    }
    if (i < pixels) {
        kScalarRowKernels.alpha_blend(d + 3 * i, s + 3 * i, a + i, pixels - i, t);
    }
}

void mask_fill(uint8_t* d, const uint8_t* m, size_t pixels, uint32_t colour) {
    alignas(16) uint8_t c48[48];
    repeat_colour(colour, c48, sizeof c48);
    // Per half: the colour as 16-bit lanes and as 256 x colour.
    __m128i c16[6], c256[6];
    for (int k = 0; k < 3; ++k) {
        __m128i c = load(c48 + 16 * k);
        c16[2 * k] = lo16(c);
        c16[2 * k + 1] = hi16(c);
    }
    for (int h = 0; h < 6; ++h) {
        c256[h] = _mm_slli_epi16(c16[h], 8);
    }
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        __m128i b = exact_weights(load(m + i));
        if (all_equal(b, _mm_set1_epi8(-1))) {
            continue;
        }
        uint8_t* p = d + 3 * i;
        if (all_equal(b, _mm_setzero_si128())) {
            std::memcpy(p, c48, 48);
            continue;
        }
        __m128i w[6];
        weights_of_16(b, w);
        for (int k = 0; k < 3; ++k) {
            __m128i vd = load(p + 16 * k);
            __m128i out[2];
            for (int h = 0; h < 2; ++h) {
                __m128i d16 = h == 0 ? lo16(vd) : hi16(vd);
                __m128i mixed = _mm_mullo_epi16(w[2 * k + h], _mm_sub_epi16(d16, c16[2 * k + h]));
                out[h] =
                    _mm_srli_epi16(_mm_add_epi16(mixed, _mm_or_si128(d16, c256[2 * k + h])), 8);
            }
            store(p + 16 * k, _mm_packus_epi16(out[0], out[1]));
        }
    }
    if (i < pixels) {
        kScalarRowKernels.mask_fill(d + 3 * i, m + i, pixels - i, colour);
    }
}

void alpha_merge(uint8_t* da, const uint8_t* a, size_t bytes) {
    __m128i one = _mm_set1_epi16(1);
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i vd = load(da + i), va = load(a + i);
        __m128i l = _mm_srli_epi16(_mm_mullo_epi16(lo16(vd), _mm_add_epi16(lo16(va), one)), 8);
        __m128i h = _mm_srli_epi16(_mm_mullo_epi16(hi16(vd), _mm_add_epi16(hi16(va), one)), 8);
        store(da + i, _mm_packus_epi16(l, h));
    }
    kScalarRowKernels.alpha_merge(da + i, a + i, bytes - i);
}

void add(uint8_t* d, const uint8_t* s, size_t bytes, int k) {
    __m128i w = _mm_set1_epi16(static_cast<short>(k));
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i vs = load(s + i);
        __m128i l = _mm_srli_epi16(_mm_mullo_epi16(lo16(vs), w), 8);
        __m128i h = _mm_srli_epi16(_mm_mullo_epi16(hi16(vs), w), 8);
        store(d + i, _mm_adds_epu8(load(d + i), _mm_packus_epi16(l, h)));
    }
    kScalarRowKernels.add(d + i, s + i, bytes - i, k);
}

void blend_fill(uint8_t* d, size_t pixels, uint32_t colour, int b) {
    // The colour repeats every 48 bytes: six vectors of c x (257 - b).
    alignas(16) uint8_t c48[48];
    repeat_colour(colour, c48, sizeof c48);
    __m128i wc = _mm_set1_epi16(static_cast<short>(257 - b));
    __m128i wd = _mm_set1_epi16(static_cast<short>(b));
    __m128i fixed[6];
    for (int k = 0; k < 3; ++k) {
        fixed[2 * k] = _mm_mullo_epi16(lo16(load(c48 + 16 * k)), wc);
        fixed[2 * k + 1] = _mm_mullo_epi16(hi16(load(c48 + 16 * k)), wc);
    }
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        uint8_t* p = d + 3 * i;
        for (int k = 0; k < 3; ++k) {
            __m128i v = load(p + 16 * k);
            __m128i l = _mm_add_epi16(fixed[2 * k], _mm_mullo_epi16(lo16(v), wd));
            __m128i h = _mm_add_epi16(fixed[2 * k + 1], _mm_mullo_epi16(hi16(v), wd));
            store(p + 16 * k, _mm_packus_epi16(_mm_srli_epi16(l, 8), _mm_srli_epi16(h, 8)));
        }
    }
    kScalarRowKernels.blend_fill(d + 3 * i, pixels - i, colour, b);
}

void bilinear_row(uint8_t* out, const uint8_t* row, const int32_t* offset, const uint32_t* weight,
                  size_t columns) {
    // A column's pixel and its right neighbour interleaved per channel as
    // 16-bit lanes (b0 b1, g0 g1, r0 r1) for one multiply-add with (16384 - c, c).
    const __m128i zero = _mm_setzero_si128();
    for (size_t k = 0; k < columns; ++k) {
        const uint8_t* p = row + offset[k];
        __m128i left =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        __m128i right =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 3)), zero);
        __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(left, right),
                                     _mm_set1_epi32(static_cast<int>(weight[k])));
        sum = _mm_srli_epi32(sum, 14);
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, sum), zero);
        int32_t packed = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + 3 * k, &packed, 4);
    }
}

} // namespace

const RowKernels kSse2RowKernels = {"sse2", blend,      alpha_blend, alpha_merge,
                                    add,    blend_fill, mask_fill,   bilinear_row};

} // namespace tovrel
