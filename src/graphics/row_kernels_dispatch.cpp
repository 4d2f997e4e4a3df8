/*
 * Picks the row kernel table for the running processor: AVX2 first, then SSSE3, with SSE2 as the
 * floor.
 */
#include "graphics/row_kernels.h"

namespace tovrel {

bool cpu_has_ssse3() {
    return __builtin_cpu_supports("ssse3");
}

bool cpu_has_avx2() {
    return __builtin_cpu_supports("avx2");
}

const RowKernels& best_row_kernels() {
    if (cpu_has_avx2()) {
        return kAvx2RowKernels;
    }
    return cpu_has_ssse3() ? kSsse3RowKernels : kSse2RowKernels;
}

} // namespace tovrel
