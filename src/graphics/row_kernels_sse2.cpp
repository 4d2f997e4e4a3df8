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

// Per 16-bit lane: e >= 255 keeps d, e <= 2 gives s, else (e d + (257 - e) s) >> 8.
inline __m128i select_blend(__m128i d, __m128i s, __m128i e) {
    __m128i mixed =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(e, d),
                                     _mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(257), e), s)),
                       8);
    __m128i keep = _mm_cmpgt_epi16(e, _mm_set1_epi16(254));
    __m128i copy = _mm_cmplt_epi16(e, _mm_set1_epi16(3));
    mixed = _mm_or_si128(_mm_and_si128(copy, s), _mm_andnot_si128(copy, mixed));
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, mixed));
}

// 16 pixels: s48 the source bytes, a48 each pixel's transparency repeated per channel.
inline void blend_16_pixels(uint8_t* d, const uint8_t* s48, const uint8_t* a48, __m128i bias) {
    for (int k = 0; k < 48; k += 16) {
        __m128i vd = load(d + k), vs = load(s48 + k), va = load(a48 + k);
        __m128i l = select_blend(lo16(vd), lo16(vs), _mm_add_epi16(lo16(va), bias));
        __m128i h = select_blend(hi16(vd), hi16(vs), _mm_add_epi16(hi16(va), bias));
        store(d + k, _mm_packus_epi16(l, h));
    }
}

inline void spread(const uint8_t* a, uint8_t* a48) {
    for (int p = 0; p < 16; ++p) {
        a48[3 * p] = a48[3 * p + 1] = a48[3 * p + 2] = a[p];
    }
}

void alpha_blend(uint8_t* d, const uint8_t* s, const uint8_t* a, size_t pixels, int t) {
    __m128i bias = _mm_set1_epi16(static_cast<short>(t + 1));
    alignas(16) uint8_t a48[48];
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        spread(a + i, a48);
        blend_16_pixels(d + 3 * i, s + 3 * i, a48, bias);
    }
    kScalarRowKernels.alpha_blend(d + 3 * i, s + 3 * i, a + i, pixels - i, t);
}

void mask_fill(uint8_t* d, const uint8_t* m, size_t pixels, uint32_t colour) {
    alignas(16) uint8_t c48[48], a48[48];
    repeat_colour(colour, c48, sizeof c48);
    __m128i bias = _mm_set1_epi16(1);
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        spread(m + i, a48);
        blend_16_pixels(d + 3 * i, c48, a48, bias);
    }
    kScalarRowKernels.mask_fill(d + 3 * i, m + i, pixels - i, colour);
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
