#include "graphics/row_kernels.h"

namespace tovrel {

bool cpu_has_avx2() {
    return __builtin_cpu_supports("avx2");
}

const RowKernels& best_row_kernels() {
    return cpu_has_avx2() ? kAvx2RowKernels : kSse2RowKernels;
}

} // namespace tovrel
