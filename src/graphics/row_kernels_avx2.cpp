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

// The transparencies of 32 pixels, each repeated for its three channels (96 bytes).
inline void spread(const uint8_t* a, __m256i out[3]) {
    const __m128i m0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i m1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i m2 =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16));
    __m128i b0 = _mm_shuffle_epi8(x, m0), b1 = _mm_shuffle_epi8(x, m1),
            b2 = _mm_shuffle_epi8(x, m2);
    __m128i b3 = _mm_shuffle_epi8(y, m0), b4 = _mm_shuffle_epi8(y, m1),
            b5 = _mm_shuffle_epi8(y, m2);
    out[0] = _mm256_setr_m128i(b0, b1);
    out[1] = _mm256_setr_m128i(b2, b3);
    out[2] = _mm256_setr_m128i(b4, b5);
}

// 32 pixels (three vectors each of d, s and the spread transparency a): with
// e = a + t + 1, e >= 255 keeps d, e <= 2 gives s, else (e d + (257 - e) s) >> 8.
// The products come from maddubs on bytes biased by -128: the weights sum to
// 257, so adding 257 x 128 restores e d + (257 - e) s. Its one saturating case
// (a true sum below -32768) stands for a result below 128, which still shifts to 0.
inline void blend_32_pixels(uint8_t* d, const __m256i s[3], const __m256i a[3], int t) {
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i t1 = _mm256_set1_epi8(static_cast<char>(t + 1));
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i kept_from = _mm256_set1_epi8(static_cast<char>(254 - t));
    const __m256i copied_to = _mm256_set1_epi8(static_cast<char>(t <= 1 ? 1 - t : 0));
    const __m256i restore = _mm256_set1_epi16(static_cast<short>(-32640)); // 32896
    for (int k = 0; k < 3; ++k) {
        __m256i vd = load(d + 32 * k);
        __m256i wd = _mm256_adds_epu8(a[k], t1);
        __m256i ws = _mm256_sub_epi8(one, wd);
        __m256i pd = _mm256_xor_si256(vd, bias), ps = _mm256_xor_si256(s[k], bias);
        __m256i l =
            _mm256_maddubs_epi16(_mm256_unpacklo_epi8(wd, ws), _mm256_unpacklo_epi8(pd, ps));
        __m256i h =
            _mm256_maddubs_epi16(_mm256_unpackhi_epi8(wd, ws), _mm256_unpackhi_epi8(pd, ps));
        __m256i mixed = shift_pack(_mm256_add_epi16(l, restore), _mm256_add_epi16(h, restore));
        __m256i keep = _mm256_cmpeq_epi8(_mm256_max_epu8(a[k], kept_from), a[k]);
        __m256i copy = _mm256_cmpeq_epi8(_mm256_min_epu8(a[k], copied_to), a[k]);
        if (t > 1) {
            copy = _mm256_setzero_si256();
        }
        mixed = _mm256_blendv_epi8(mixed, s[k], copy);
        store(d + 32 * k, _mm256_blendv_epi8(mixed, vd, keep));
    }
}

void alpha_blend(uint8_t* d, const uint8_t* s, const uint8_t* a, size_t pixels, int t) {
    // a >= 254 - t keeps the destination pixel.
    __m256i kept = _mm256_set1_epi8(static_cast<char>(254 - t));
    size_t i = 0;
    for (; i + 32 <= pixels; i += 32) {
        // Wholly opaque runs are a plain copy; wholly kept runs are skipped.
        __m256i raw = load(a + i);
        if (_mm256_testc_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(raw, kept), raw),
                               _mm256_set1_epi8(-1))) {
            continue;
        }
        if (t == 0 && _mm256_testz_si256(raw, _mm256_set1_epi8(static_cast<char>(0xFE)))) {
            for (int k = 0; k < 3; ++k) {
                store(d + 3 * i + 32 * k, load(s + 3 * i + 32 * k));
            }
            continue;
        }
        __m256i va[3], vs[3];
        spread(a + i, va);
        for (int k = 0; k < 3; ++k) {
            vs[k] = load(s + 3 * i + 32 * k);
        }
        blend_32_pixels(d + 3 * i, vs, va, t);
    }
    kSse2RowKernels.alpha_blend(d + 3 * i, s + 3 * i, a + i, pixels - i, t);
}

void mask_fill(uint8_t* d, const uint8_t* m, size_t pixels, uint32_t colour) {
    alignas(32) uint8_t c96[96];
    for (int k = 0; k < 96; ++k) {
        c96[k] = static_cast<uint8_t>(colour >> (16 - 8 * (k % 3)));
    }
    __m256i vc[3] = {load(c96), load(c96 + 32), load(c96 + 64)};
    size_t i = 0;
    for (; i + 32 <= pixels; i += 32) {
        __m256i va[3];
        spread(m + i, va);
        blend_32_pixels(d + 3 * i, vc, va, 0);
    }
    kSse2RowKernels.mask_fill(d + 3 * i, m + i, pixels - i, colour);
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
    for (int k = 0; k < 96; ++k) {
        c96[k] = static_cast<uint8_t>(colour >> (16 - 8 * (k % 3)));
    }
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
    kSse2RowKernels.blend_fill(d + 3 * i, pixels - i, colour, b);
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
