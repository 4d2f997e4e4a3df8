#include "graphics/scaler.h"

#include "graphics/row_split.h"
#include "graphics/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovrel {
namespace {

constexpr int64_t kOne = 16384; // positions are in 1/16384 pixel

// One axis of a job: the destination span that samples lie wholly inside the
// clipped source, and the position of its first sample.
struct Axis {
    int32_t first = 0; // destination coordinate of the first kept sample
    int32_t count = 0;
    int64_t start = 0;
    int64_t step = 0;
};

Axis plan_axis(double scale, int64_t src_centre, int64_t dst_centre, int32_t src_lo,
               int32_t src_len, int32_t dst_lo, int32_t dst_len) {
    Axis a;
    a.step = static_cast<int64_t>(std::trunc(16384.0 / scale));
    a.first = dst_lo;
    a.count = dst_len;
    a.start = src_centre * kOne + a.step / 2 - a.step * (dst_centre - dst_lo) - kOne / 2;
    // A sample and its next neighbour must both lie in the clipped source.
    int64_t lo = int64_t{src_lo} * kOne;
    int64_t hi = (int64_t{src_lo} + src_len) * kOne - kOne;
    auto outside = [&](int64_t p) { return p < lo || p >= hi; };
    while (a.count > 0 && outside(a.start)) {
        ++a.first;
        --a.count;
        a.start += a.step;
    }
    while (a.count > 0 && outside(a.start + a.step * (a.count - 1))) {
        --a.count;
    }
    return a;
}

struct ScaleJob {
    const RowKernels* kernels;
    const Page* src;
    Page* dst;
    int channels;
    Axis x, y;
    // Per destination column: byte offset of its source pixel in a row, and
    // fraction c (0..16383) packed as c << 16 | (16384 - c).
    std::vector<int32_t> column_offset;
    std::vector<uint32_t> column_weight;
};

void horizontal_pass(const ScaleJob& job, int32_t source_row, uint8_t* out) {
    const uint8_t* row = job.src->row(source_row);
    int32_t n = job.x.count;
    if (job.channels == 1) {
        for (int32_t k = 0; k < n; ++k) {
            const uint8_t* p = row + job.column_offset[size_t(k)];
            uint32_t c = job.column_weight[size_t(k)] >> 16;
            out[k] = static_cast<uint8_t>((p[0] * (16384 - c) + p[1] * c) >> 14);
        }
        return;
    }
    job.kernels->bilinear_row(out, row, job.column_offset.data(), job.column_weight.data(),
                              size_t(n));
}

// The two interpolated source rows of one thread, kept across the row ranges
// it takes, so a range that follows the previous one reuses them.
struct RowPair {
    explicit RowPair(size_t bytes) : buffer_a(bytes + 256), buffer_b(bytes + 256) {}
    RowPair(const RowPair&) = delete;
    RowPair& operator=(const RowPair&) = delete;
    std::vector<uint8_t> buffer_a, buffer_b;
    uint8_t* a = buffer_a.data();
    uint8_t* b = buffer_b.data();
    int64_t row0 = -1, row1 = -1;
};

void run_rows(const ScaleJob& job, RowPair& rows, int32_t first, int32_t last) {
    size_t bytes = size_t(job.x.count) * job.channels;
    for (int32_t r = first; r < last; ++r) {
        int64_t y = job.y.start + r * job.y.step;
        int64_t row0 = y >> 14;
        int64_t row1 = row0 + 1;
        int f = static_cast<int>((y >> 6) & 255);
        if (row0 == rows.row1) {
            std::swap(rows.a, rows.b);
        } else if (row0 != rows.row0) {
            horizontal_pass(job, int32_t(row0), rows.a);
        }
        if (row1 != rows.row1) {
            horizontal_pass(job, int32_t(row1), rows.b);
        }
        rows.row0 = row0;
        rows.row1 = row1;
        uint8_t* out = job.dst->row(job.y.first + r) + size_t(job.x.first) * job.channels;
        job.kernels->blend(out, rows.b, rows.a, bytes, f);
    }
}

} // namespace

int scaler_worker_count(int processor_count, int32_t source_rows) {
    if (source_rows < 100 || processor_count <= 1) {
        return 0;
    }
    return processor_count >= 4 ? 4 : 2;
}

int scale_bilinear(Graphics& g, const Page& src, const Rect& s, Page& dst, const Rect& d,
                   double scale_x, double scale_y) {
    Rect sc = s, dc = d;
    if (clip_rect(src, sc) || clip_rect(dst, dc)) {
        return 0;
    }
    // Factors whose steps do not fit the fixed-point positions draw nothing.
    double step_x = 16384.0 / scale_x, step_y = 16384.0 / scale_y;
    if (!(std::fabs(step_x) < 1e9) || !(std::fabs(step_y) < 1e9)) {
        return 0;
    }
    int workers = scaler_worker_count(g.processor_count, sc.height);
    if (src.is8bit != dst.is8bit) {
        for (int i = 0; i < std::max(workers, 1); ++i) {
            debug_output(g, "HQGrpModifyCopy NotSupportFormat\n");
        }
        return workers;
    }
    ScaleJob job;
    job.kernels = g.kernels;
    job.src = &src;
    job.dst = &dst;
    job.channels = src.is8bit ? 1 : 3;
    job.x = plan_axis(scale_x, centre_x(s), centre_x(d), sc.x, sc.width, dc.x, dc.width);
    job.y = plan_axis(scale_y, centre_y(s), centre_y(d), sc.y, sc.height, dc.y, dc.height);
    if (job.x.count <= 0 || job.y.count <= 0) {
        return workers;
    }
    job.column_offset.resize(size_t(job.x.count));
    job.column_weight.resize(size_t(job.x.count));
    for (int32_t k = 0; k < job.x.count; ++k) {
        int64_t x = job.x.start + k * job.x.step;
        uint32_t c = static_cast<uint32_t>(x & 16383);
        job.column_offset[size_t(k)] = static_cast<int32_t>(x >> 14) * job.channels;
        job.column_weight[size_t(k)] = c << 16 | (16384 - c);
    }
    size_t bytes = size_t(job.x.count) * job.channels;
    if (workers == 0) {
        RowPair rows(bytes);
        run_rows(job, rows, 0, job.y.count);
        return 0;
    }
    if (!g.workers) {
        g.workers = std::make_unique<WorkerPool>();
    }
    RowSplit split(job.y.count, workers);
    g.workers->run(workers, [&job, &split, bytes](int i) {
        RowPair rows(bytes);
        int32_t first, last;
        while (split.next(i, first, last)) {
            run_rows(job, rows, first, last);
        }
    });
    return workers;
}

} // namespace tovrel
