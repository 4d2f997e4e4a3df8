// AVX2 forms of the row kernels (this file alone is compiled for AVX2 and runs
// only after the processor check). Unpacking and packing within each 128-bit
// half keep the byte order, so the lane arithmetic matches the SSE2 form.
#include "graphics/row_kernels.h"

#include <immintrin.h>

namespace tovrel {
namespace {

inline __m256i lo16(__m256i v) {
    return _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
}
inline __m256i hi16(__m256i v) {
    return _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}
inline __m256i load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline __m256i shift_pack(__m256i l, __m256i h) {
    return _mm256_packus_epi16(_mm256_srli_epi16(l, 8), _mm256_srli_epi16(h, 8));
}

void blend(uint8_t* out, const uint8_t* d, const uint8_t* s, size_t bytes, int t) {
    __m256i wd = _mm256_set1_epi16(static_cast<short>(t + 1));
    __m256i ws = _mm256_set1_epi16(static_cast<short>(256 - t));
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i vd = load(d + i), vs = load(s + i);
        __m256i l =
            _mm256_add_epi16(_mm256_mullo_epi16(lo16(vd), wd), _mm256_mullo_epi16(lo16(vs), ws));
        __m256i h =
            _mm256_add_epi16(_mm256_mullo_epi16(hi16(vd), wd), _mm256_mullo_epi16(hi16(vs), ws));
        store(out + i, shift_pack(l, h));
    }
    kSse2RowKernels.blend(out + i, d + i, s + i, bytes - i, t);
}

// The per-pixel blends of 32 pixels (96 bytes, three vectors) in one exact
// form without selects: with b = a + t (saturated), b of 0 or 1 mapped to 0
// and b of 254 or 255 mapped to 255,
//   ((b + 1) x d + (256 - b) x s) >> 8 = (b x (d - s) + d + 256 x s) >> 8,
// which gives s at b = 0, d at b = 255 and the reference blend between. The
// sum fits 16 bits, so the low half of the signed product is enough; d + 256 s
// is the byte interleave of d and s, and d - s its multiply-add with (1, -1).

// Shuffles that spread each pixel's weight over its three channel bytes as
// 16-bit lanes: [vector k][half] for the unpacked low and high halves.
struct WeightShuffles {
    alignas(32) int8_t bytes[3][2][32];
};

constexpr WeightShuffles make_weight_shuffles() {
    WeightShuffles w{};
    for (int k = 0; k < 3; ++k) {
        for (int half = 0; half < 2; ++half) {
            for (int lane = 0; lane < 2; ++lane) {
                // Vector 0 reads pixels 0-15 in both halves, vector 1 pixels 0-15
                // then 16-31, vector 2 pixels 16-31 in both.
                int base = k == 0 ? 0 : k == 2 ? 16 : 16 * lane;
                for (int i = 0; i < 8; ++i) {
                    int byte = 32 * k + 16 * lane + 8 * half + i;
                    w.bytes[k][half][16 * lane + 2 * i] = static_cast<int8_t>(byte / 3 - base);
                    w.bytes[k][half][16 * lane + 2 * i + 1] = -128; // zero high byte
                }
            }
        }
    }
    return w;
}

constexpr WeightShuffles kWeightShuffles = make_weight_shuffles();

inline __m256i shuffle_of(int k, int half) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kWeightShuffles.bytes[k][half]));
}

// b of 0-1 to 0 and 254-255 to 255.
inline __m256i exact_weights(__m256i b) {
    b = _mm256_add_epi8(b, _mm256_cmpeq_epi8(b, _mm256_set1_epi8(1)));
    return _mm256_sub_epi8(b, _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(254))));
}

inline __m256i blend_half(__m256i ds, __m256i w) {
    const __m256i plus_minus = _mm256_set1_epi16(static_cast<short>(0xFF01));
    __m256i diff = _mm256_maddubs_epi16(ds, plus_minus);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(w, diff), ds), 8);
}

// 32 pixels of d with the sources s[3] through the exact weights b.
inline void blend_32_pixels(uint8_t* d, const __m256i s[3], __m256i b) {
    const __m256i from[3] = {_mm256_permute2x128_si256(b, b, 0x00), b,
                             _mm256_permute2x128_si256(b, b, 0x11)};
    for (int k = 0; k < 3; ++k) {
        __m256i vd = load(d + 32 * k);
        __m256i lo = blend_half(_mm256_unpacklo_epi8(vd, s[k]),
                                _mm256_shuffle_epi8(from[k], shuffle_of(k, 0)));
        __m256i hi = blend_half(_mm256_unpackhi_epi8(vd, s[k]),
                                _mm256_shuffle_epi8(from[k], shuffle_of(k, 1)));
        store(d + 32 * k, _mm256_packus_epi16(lo, hi));
    }
}

inline bool all_kept(__m256i b) {
    return _mm256_testc_si256(b, _mm256_set1_epi8(-1));
}
inline bool all_copied(__m256i b) {
    return _mm256_testz_si256(b, b);
}

void alpha_blend(uint8_t* d, const uint8_t* s, const uint8_t* a, size_t pixels, int t) {
    const __m256i extra = _mm256_set1_epi8(static_cast<char>(t));
    size_t i = 0;
    for (; i + 32 <= pixels; i += 32) {
        __m256i b = exact_weights(_mm256_adds_epu8(load(a + i), extra));
        // Wholly kept runs are skipped, wholly opaque runs copied.
        if (all_kept(b)) {
            continue;
        }
        __m256i vs[3] = {load(s + 3 * i), load(s + 3 * i + 32), load(s + 3 * i + 64)};
        if (all_copied(b)) {
            for (int k = 0; k < 3; ++k) {
                store(d + 3 * i + 32 * k, vs[k]);
            }
            continue;
        }
        blend_32_pixels(d + 3 * i, vs, b);
    }
    if (i < pixels) {
        kSse2RowKernels.alpha_blend(d + 3 * i, s + 3 * i, a + i, pixels - i, t);
    }
}

void mask_fill(uint8_t* d, const uint8_t* m, size_t pixels, uint32_t colour) {
    alignas(32) uint8_t c96[96];
    repeat_colour(colour, c96, sizeof c96);
    const __m256i vc[3] = {load(c96), load(c96 + 32), load(c96 + 64)};
    size_t i = 0;
    for (; i + 32 <= pixels; i += 32) {
        __m256i b = exact_weights(load(m + i));
        if (all_kept(b)) {
            continue;
        }
        if (all_copied(b)) {
            for (int k = 0; k < 3; ++k) {
                store(d + 3 * i + 32 * k, vc[k]);
            }
            continue;
        }
        blend_32_pixels(d + 3 * i, vc, b);
    }
    if (i < pixels) {
        kSse2RowKernels.mask_fill(d + 3 * i, m + i, pixels - i, colour);
    }
}

void alpha_merge(uint8_t* da, const uint8_t* a, size_t bytes) {
    __m256i one = _mm256_set1_epi16(1);
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i vd = load(da + i), va = load(a + i);
        __m256i l = _mm256_mullo_epi16(lo16(vd), _mm256_add_epi16(lo16(va), one));
        __m256i h = _mm256_mullo_epi16(hi16(vd), _mm256_add_epi16(hi16(va), one));
        store(da + i, shift_pack(l, h));
    }
    kSse2RowKernels.alpha_merge(da + i, a + i, bytes - i);
}

void add(uint8_t* d, const uint8_t* s, size_t bytes, int k) {
    __m256i w = _mm256_set1_epi16(static_cast<short>(k));
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i vs = load(s + i);
        __m256i sum = shift_pack(_mm256_mullo_epi16(lo16(vs), w), _mm256_mullo_epi16(hi16(vs), w));
        store(d + i, _mm256_adds_epu8(load(d + i), sum));
    }
    kSse2RowKernels.add(d + i, s + i, bytes - i, k);
}

void blend_fill(uint8_t* d, size_t pixels, uint32_t colour, int b) {
    // The colour repeats every 96 bytes: six vectors of c x (257 - b).
    alignas(32) uint8_t c96[96];
    repeat_colour(colour, c96, sizeof c96);
    __m256i wc = _mm256_set1_epi16(static_cast<short>(257 - b));
    __m256i wd = _mm256_set1_epi16(static_cast<short>(b));
    __m256i fixed[6];
    for (int k = 0; k < 3; ++k) {
        fixed[2 * k] = _mm256_mullo_epi16(lo16(load(c96 + 32 * k)), wc);
        fixed[2 * k + 1] = _mm256_mullo_epi16(hi16(load(c96 + 32 * k)), wc);
    }
    size_t i = 0;
    for (; i + 32 <= pixels; i += 32) {
        uint8_t* p = d + 3 * i;
        for (int k = 0; k < 3; ++k) {
            __m256i v = load(p + 32 * k);
            __m256i l = _mm256_add_epi16(fixed[2 * k], _mm256_mullo_epi16(lo16(v), wd));
            __m256i h = _mm256_add_epi16(fixed[2 * k + 1], _mm256_mullo_epi16(hi16(v), wd));
            store(p + 32 * k, shift_pack(l, h));
        }
    }
    if (i < pixels) {
        kSse2RowKernels.blend_fill(d + 3 * i, pixels - i, colour, b);
    }
}

void bilinear_row(uint8_t* out, const uint8_t* row, const int32_t* offset, const uint32_t* weight,
                  size_t columns) {
    // Both pixels of a column in one 8-byte load, paired per channel as 16-bit
    // lanes (b0 b1, g0 g1, r0 r1) for one multiply-add with (16384 - c, c).
    const __m128i pairs = _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
    const __m128i bytes =
        _mm_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    for (size_t k = 0; k < columns; ++k) {
        __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[k]));
        __m128i w = _mm_set1_epi32(static_cast<int>(weight[k]));
        __m128i sum = _mm_srli_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v, pairs), w), 14);
        _mm_storeu_si32(out + 3 * k, _mm_shuffle_epi8(sum, bytes));
    }
}

} // namespace

const RowKernels kAvx2RowKernels = {"avx2", blend,      alpha_blend, alpha_merge,
                                    add,    blend_fill, mask_fill,   bilinear_row};

} // namespace tovrel
