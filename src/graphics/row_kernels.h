// The per-row arithmetic of the raster kernels, in a scalar reference form and
// vector forms chosen once at run time. Every form gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrel {

struct RowKernels {
    const char* name;
    // out = ((t + 1) x d + (256 - t) x s) >> 8 per byte, t 0..255; out may be d.
    void (*blend)(uint8_t* out, const uint8_t* d, const uint8_t* s, size_t bytes, int t);
    // 24-bit pixels through per-pixel transparency a with extra transparency t
    // (0..254): e = a + t + 1; e >= 255 keeps d, e <= 2 copies s, else
    // (e x d + (257 - e) x s) >> 8.
    void (*alpha_blend)(uint8_t* d, const uint8_t* s, const uint8_t* a, size_t pixels, int t);
    // da = (da x (a + 1)) >> 8 per byte.
    void (*alpha_merge)(uint8_t* da, const uint8_t* a, size_t bytes);
    // d = min(255, d + ((k x s) >> 8)), k 0..255.
    void (*add)(uint8_t* d, const uint8_t* s, size_t bytes, int k);
    // 24-bit: channel = (c x (257 - b) + b x channel) >> 8, b 1..256.
    void (*blend_fill)(uint8_t* d, size_t pixels, uint32_t colour, int b);
    // 24-bit through mask m: m <= 1 writes c, m >= 254 keeps, else e = m + 1
    // and ((257 - e) x c + e x d) >> 8.
    void (*mask_fill)(uint8_t* d, const uint8_t* m, size_t pixels, uint32_t colour);
    // The scaler's horizontal pass over 24-bit pixels: column k starts at byte
    // offset[k] of row and has weight[k] = c << 16 | (16384 - c), c 0..16383;
    // each channel is (row[p] x (16384 - c) + row[p + 1] x c) >> 14. May read
    // 11 bytes from offset[k] and write one byte past the last column.
    void (*bilinear_row)(uint8_t* out, const uint8_t* row, const int32_t* offset,
                         const uint32_t* weight, size_t columns);
};

extern const RowKernels kScalarRowKernels;
extern const RowKernels kSse2RowKernels;
extern const RowKernels kSsse3RowKernels; // only where cpu_has_ssse3()
extern const RowKernels kAvx2RowKernels;  // only where cpu_has_avx2()

// The colour's blue, green and red bytes repeated over bytes (a multiple of 3).
void repeat_colour(uint32_t colour, uint8_t* out, size_t bytes);

bool cpu_has_ssse3();
bool cpu_has_avx2();
// AVX2 where the processor has it, else SSSE3, else SSE2 (every x86-64
// processor has it).
const RowKernels& best_row_kernels();

} // namespace tovrel
