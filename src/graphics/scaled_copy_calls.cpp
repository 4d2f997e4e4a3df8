// Scaled, rotated and mosaic copies between two pages.
#include "graphics/call_args.h"
#include "graphics/copy_pair.h"
#include "graphics/graphics_calls.h"
#include "graphics/raster_kernels.h"
#include "graphics/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tovrel {
namespace {

// A same-page copy reads from a snapshot of the source.
struct SourceView {
    std::unique_ptr<Page> snapshot;
    // Points at the caller's page or at snapshot, so it must not be used after this view is gone.
    const Page* page;
};

SourceView source_view(Graphics& g, const Page& src, const Page& dst) {
    SourceView v{nullptr, &src};
    if (&src == &dst) {
        v.snapshot = allocate_page(g.boxes, src.width, src.height, src.is8bit, false);
        v.snapshot->palette = src.palette;
        // One block copy, which relies on allocate_page giving the same stride for the same width
        // and depth.
        std::memcpy(v.snapshot->pixels.get(), src.pixels.get(), size_t(src.stride) * src.height);
        v.page = v.snapshot.get();
    }
    return v;
}

// Nearest-neighbour choice of s source positions for d outputs.
std::vector<int32_t> nearest_map(int32_t s, int32_t d) {
    std::vector<int32_t> map;
    map.reserve(size_t(d));
    if (s == d) {
        for (int32_t i = 0; i < d; ++i) {
            map.push_back(i);
        }
    } else if (s > d) {
        // An error term spreads the picks evenly: each source position costs d, and falling below
        // zero picks that position and pays back s. Starting at s / 2 centres the picks, so s = 4
        // and d = 2 choose positions 1 and 3.
        int64_t e = s / 2;
        for (int32_t i = 0; i < s && int32_t(map.size()) < d; ++i) {
            e -= d;
            if (e < 0) {
                map.push_back(i);
                e += s;
            }
        }
    } else {
        // Growing turns the roles round: each output costs s, and the source position moves on
        // when the term falls below zero. s = 2 and d = 4 give 0, 0, 1, 1.
        int32_t cur = 0;
        map.push_back(0);
        int64_t e = d - 1;
        for (int32_t i = 1; i < d; ++i) {
            e -= s;
            if (e < 0) {
                cur = std::min(cur + 1, s - 1);
                e += d;
            }
            map.push_back(cur);
        }
    }
    while (int32_t(map.size()) < d) {
        map.push_back(s - 1);
    }
    return map;
}

// Copies pixel (sx, sy) of src to (dx, dy) of dst; 8-bit into 24-bit through
// the colour table.
void copy_pixel(const Page& src, int32_t sx, int32_t sy, Page& dst, int32_t dx, int32_t dy) {
    const uint8_t* in = src.row(sy) + size_t(sx) * src.bytes_per_pixel();
    uint8_t* out = dst.row(dy) + size_t(dx) * dst.bytes_per_pixel();
    // An 8-bit destination receives the raw index, with no matching between the two palettes. A
    // 24-bit source would lose two of its three bytes here, so the callers refuse that pairing
    // beforehand.
    if (dst.is8bit) {
        *out = *in;
        return;
    }
    const uint8_t* p = src.is8bit ? &src.palette[size_t(*in) * 4] : in;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

void nearest_scale(const Page& src, const Rect& s, Page& dst, const Rect& d) {
    std::vector<int32_t> columns = nearest_map(s.width, d.width);
    std::vector<int32_t> rows = nearest_map(s.height, d.height);
    for (int32_t y = 0; y < d.height; ++y) {
        // When growing, neighbouring outputs often share a source row. The row above in dst was
        // finished in the previous pass, so copying it saves the pixel loop and its palette
        // lookups.
        if (y > 0 && rows[size_t(y)] == rows[size_t(y) - 1]) {
            size_t bytes = size_t(d.width) * dst.bytes_per_pixel();
            uint8_t* out = dst.row(d.y + y) + size_t(d.x) * dst.bytes_per_pixel();
            std::memcpy(out, out - dst.stride, bytes);
            continue;
        }
        for (int32_t x = 0; x < d.width; ++x) {
            copy_pixel(src, s.x + columns[size_t(x)], s.y + rows[size_t(y)], dst, d.x + x, d.y + y);
        }
    }
}

// Shrinks one axis of a rectangle pair after clipping the first one: the other
// keeps its proportion. Gives false when nothing is left.
bool clip_axis_scaled(int64_t& a_pos, int64_t& a_len, int64_t limit, int64_t& b_pos,
                      int64_t& b_len) {
    // The first range is cut to [0, limit) and the second shrinks by the same ratio. With a at
    // -10, length 100, limit 50, and b at 0, length 200, a becomes 0 to 50, while b moves to 20
    // and keeps length 100. The division rounds down, so a short b can reach length 0, which also
    // gives false.
    if (a_len <= 0 || b_len <= 0) {
        return false;
    }
    int64_t pos = std::max<int64_t>(a_pos, 0);
    int64_t end = std::min<int64_t>(a_pos + a_len, limit);
    int64_t clipped = end - pos;
    if (clipped <= 0) {
        return false;
    }
    if (clipped != a_len) {
        if (a_pos < 0) {
            b_pos += (-a_pos) * b_len / a_len;
        }
        b_len = clipped * b_len / a_len;
    }
    // Stored last, because the scaling of b above still needs the old position and length.
    a_pos = pos;
    a_len = clipped;
    return b_len > 0;
}

SyscallResult grp_modcopy(const SyscallArgs& call) {
    CopyPair c;
    if (!copy_pages(call, "grp_modcopy", c)) {
        return push_result(call, 0);
    }
    if (!c.src->is8bit && c.dst->is8bit) {
        return push_result(call, 0);
    }
    // Kept as passed, for the invalidation at the end; the clipping works on the 64-bit copies.
    Rect passed{int_arg(call, 7), int_arg(call, 8), int_arg(call, 9), int_arg(call, 10)};
    int64_t sx = int_arg(call, 2), sy = int_arg(call, 3), sw = int_arg(call, 4),
            sh = int_arg(call, 5);
    int64_t dx = passed.x, dy = passed.y, dw = passed.width, dh = passed.height;
    // The source is clipped first and shrinks the destination, then the destination is clipped and
    // shrinks the source. The second round only cuts further into ranges that already fit, and it
    // rounds down, so the source stays inside its page.
    if (!clip_axis_scaled(sx, sw, c.src->width, dx, dw) ||
        !clip_axis_scaled(sy, sh, c.src->height, dy, dh) ||
        !clip_axis_scaled(dx, dw, c.dst->width, sx, sw) ||
        !clip_axis_scaled(dy, dh, c.dst->height, sy, sh)) {
        return push_result(call, 0);
    }
    Graphics& g = graphics_of(call);
    Rect s{int32_t(sx), int32_t(sy), int32_t(sw), int32_t(sh)};
    Rect d{int32_t(dx), int32_t(dy), int32_t(dw), int32_t(dh)};
    SourceView view = source_view(g, *c.src, *c.dst);
    nearest_scale(*view.page, s, *c.dst, d);
    // Alpha uses the same clipped rectangles, so it stays aligned with the colours. A destination
    // alpha without a source alpha is left as it is, whereas grp_modify_copy clears it.
    if (c.src_alpha && c.dst_alpha) {
        SourceView alpha_view = source_view(g, *c.src_alpha, *c.dst_alpha);
        nearest_scale(*alpha_view.page, s, *c.dst_alpha, d);
    }
    // clip_rect gives true when nothing is left. The requested area is at least as large as the
    // one drawn, so it covers the changed pixels.
    if (!clip_rect(*c.dst, passed)) {
        invalidate_page(g, c.dst_handle, passed);
    }
    return push_result(call, 0);
}

void clear_rect(Page& page, Rect r) {
    if (!clip_rect(page, r)) {
        fill_rect(page, r, 0);
    }
}

// Steps in 1/65536 of a source pixel: h and g are the change in source x for one destination step
// in x and in y, d and c the same for source y.
struct Rotation {
    int64_t h, g, d, c;
};

// Works backwards, from each destination pixel to the source pixel it shows, so enlarging leaves
// no holes. The centres come from the unclipped rectangles; taking them from the clipped ones
// would shift the picture whenever an edge is cut off.
void rotate_copy(const Page& src, const Rect& s_unclipped, const Rect& sc, Page& dst,
                 const Rect& d_unclipped, const Rect& dc, const Rotation& m, const Page* src_alpha,
                 Page* dst_alpha) {
    int64_t scx = centre_x(s_unclipped), scy = centre_y(s_unclipped);
    int64_t dcx = centre_x(d_unclipped), dcy = centre_y(d_unclipped);
    int64_t left = int64_t{sc.x} << 16, right = int64_t{sc.x + sc.width} << 16;
    int64_t top = int64_t{sc.y} << 16, bottom = int64_t{sc.y + sc.height} << 16;
    for (int32_t y = dc.y; y < dc.y + dc.height; ++y) {
        for (int32_t x = dc.x; x < dc.x + dc.width; ++x) {
            int64_t u = (scx << 16) + m.h * (x - dcx) + m.g * (y - dcy);
            int64_t v = (scy << 16) + m.d * (x - dcx) + m.c * (y - dcy);
            // Positions outside the clipped source leave the destination pixel and its alpha
            // untouched. This test also keeps the reads below inside the source page.
            if (u < left || u >= right || v < top || v >= bottom) {
                continue;
            }
            int32_t px = int32_t(u >> 16), py = int32_t(v >> 16);
            copy_pixel(src, px, py, dst, x, y);
            if (dst_alpha) {
                dst_alpha->row(y)[x] = src_alpha ? src_alpha->row(py)[px] : 0;
            }
        }
    }
}

SyscallResult grp_modify_copy(const SyscallArgs& call) {
    CopyPair c;
    if (!copy_pages(call, "grp_modify_copy", c)) {
        return push_result(call, 0);
    }
    double angle = static_cast<double>(float_arg(call, 11));
    double scale_x = static_cast<double>(float_arg(call, 12)),
           scale_y = static_cast<double>(float_arg(call, 13));
    // Checked before the divisions by the scales below. Only the magnitude counts, so negative
    // scales pass.
    if (std::fabs(scale_x) < 0.002 || std::fabs(scale_y) < 0.002 ||
        (!c.src->is8bit && c.dst->is8bit)) {
        return push_result(call, 0);
    }
    Graphics& g = graphics_of(call);
    Rect s = rect_arg(call, 2);
    Rect d = rect_arg(call, 7);
    SourceView view = source_view(g, *c.src, *c.dst);
    // The page is null when the source has no alpha, which rotate_copy takes as a request to write
    // 0.
    SourceView alpha_view{nullptr, c.src_alpha};
    if (c.src_alpha && c.dst_alpha) {
        alpha_view = source_view(g, *c.src_alpha, *c.dst_alpha);
    }
    // The angle counts in whole thousandths of a degree. 360.0004 becomes 360000, a full turn, and
    // takes the unrotated paths below, as does an angle that is not finite.
    double milli = std::trunc(angle * 1000.0);
    if (std::isfinite(milli) && std::fmod(milli, 360000.0) != 0.0) {
        // Clipped copies, because rotate_copy needs the unclipped s and d for its centres.
        Rect sc = s, dc = d;
        if (clip_rect(*c.src, sc) || clip_rect(*c.dst, dc)) {
            return push_result(call, 0);
        }
        double theta = -angle * 0.017453292519444445;
        // The inverse of the wanted transform, hence the negated angle and the division by the
        // scales. At 90 degrees and scale 1, g is 65536, d is -65536 and the others are 0, so the
        // pixel 10 to the right of the centre shows the source pixel 10 above it. A scale_x of 2
        // would halve h and g.
        Rotation m{static_cast<int64_t>(std::cos(theta) * 65536.0 / scale_x),
                   static_cast<int64_t>(-std::sin(theta) * 65536.0 / scale_x),
                   static_cast<int64_t>(std::sin(theta) * 65536.0 / scale_y),
                   static_cast<int64_t>(std::cos(theta) * 65536.0 / scale_y)};
        rotate_copy(*view.page, s, sc, *c.dst, d, dc, m, c.dst_alpha ? alpha_view.page : nullptr,
                    c.dst_alpha);
        invalidate_page(g, c.dst_handle, dc);
        return push_result(call, 0);
    }
    if (scale_x != 1.0 || scale_y != 1.0) {
        scale_bilinear(g, *view.page, s, *c.dst, d, scale_x, scale_y);
        if (c.src_alpha && c.dst_alpha) {
            scale_bilinear(g, *alpha_view.page, s, *c.dst_alpha, d, scale_x, scale_y);
        } else if (c.dst_alpha) {
            clear_rect(*c.dst_alpha, d);
        }
        // Comes after the scaling and clearing, because clip_rect narrows d in place and they need
        // the full rectangle.
        if (!clip_rect(*c.dst, d)) {
            invalidate_page(g, c.dst_handle, d);
        }
        return push_result(call, 0);
    }
    // Neither turned nor scaled, the source is centred on d. With d.x = 10 and widths of 100 and
    // 40, px is 10 + 61 / 2 = 40. d serves only for placing: a larger source spills over its edges
    // and is cut by the page alone.
    int64_t px = d.x + (int64_t{d.width} - s.width + 1) / 2;
    int64_t py = d.y + (int64_t{d.height} - s.height + 1) / 2;
    // The sums are 64-bit, and a position that does not fit in a Rect is dropped instead of
    // wrapping round to a wrong place.
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) {
        return push_result(call, 0);
    }
    // Starts without a size; the clearing and the invalidation below use the one clip_rect_pair
    // leaves in it.
    Rect pos{int32_t(px), int32_t(py), 0, 0};
    if (clip_rect_pair(*view.page, s, *c.dst, pos)) {
        return push_result(call, 0);
    }
    copy_rect(*view.page, s, *c.dst, pos.x, pos.y);
    if (c.src_alpha && c.dst_alpha) {
        copy_rect(*alpha_view.page, s, *c.dst_alpha, pos.x, pos.y);
    } else if (c.dst_alpha) {
        clear_rect(*c.dst_alpha, pos);
    }
    invalidate_page(g, c.dst_handle, pos);
    return push_result(call, 0);
}

SyscallResult make_mosaic(const SyscallArgs& call) {
    CopyPair c;
    if (!copy_pages(call, "make_mosaic", c)) {
        return push_result(call, 0);
    }
    // The sampling below steps 3 bytes a pixel, so both pages must be 24-bit.
    if (c.src->is8bit || c.dst->is8bit) {
        report_call(call, "make_mosaic", "8Bitには対応していません");
        return push_result(call, 0);
    }
    Rect s = rect_arg(call, 2);
    s.width = std::max(s.width, 1);
    s.height = std::max(s.height, 1);
    Rect d{int_arg(call, 7), int_arg(call, 8), 0, 0};
    if (clip_rect_pair(*c.src, s, *c.dst, d)) {
        return push_result(call, 0);
    }
    // A block size below 1 is taken as 1.
    int32_t n = std::max(int_arg(call, 9), 1);
    Graphics& g = graphics_of(call);
    SourceView view = source_view(g, *c.src, *c.dst);
    // Centres the block grid, so the cut blocks at both edges are about equal. For width 50 and n
    // = 16 the grid starts 15 pixels left of d.x, giving columns of 1, 16, 16, 16 and 1 pixels.
    int64_t x_start = int64_t{d.x} + (d.width % n) / 2 - n;
    int64_t y_start = int64_t{d.y} + (d.height % n) / 2 - n;
    for (int64_t bx = x_start; bx < d.x + d.width; bx += n) {
        for (int64_t by = y_start; by < d.y + d.height; by += n) {
            int32_t x0 = int32_t(std::max<int64_t>(bx, d.x));
            int32_t y0 = int32_t(std::max<int64_t>(by, d.y));
            int32_t bw = int32_t(std::min<int64_t>(bx + n, d.x + d.width)) - x0;
            int32_t bh = int32_t(std::min<int64_t>(by + n, d.y + d.height)) - y0;
            // When n divides the width or height evenly, the first block lies wholly outside and
            // is empty. It has to be skipped before the remainders below, which would otherwise
            // divide by zero.
            if (bw <= 0 || bh <= 0) {
                continue;
            }
            unsigned sum[3] = {0, 0, 0};
            // The block's colour is the mean of three randomly drawn pixels, not of the whole
            // block; the same pixel may be drawn twice. The row is drawn before the column, and
            // swapping them would change the picture for the same random sequence.
            for (int k = 0; k < 3; ++k) {
                int32_t row = next_random(g) % bh;
                int32_t col = next_random(g) % bw;
                const uint8_t* p =
                    view.page->row(s.y + (y0 - d.y) + row) + size_t(s.x + (x0 - d.x) + col) * 3;
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
            }
            // Byte 0 of a pixel goes to bits 16 to 23, matching the 0x00BBGGRR colour value. The
            // division drops the fraction: 10, 20 and 40 give 23.
            uint32_t colour = ((sum[0] / 3) << 16) | ((sum[1] / 3) << 8) | (sum[2] / 3);
            fill_rect(*c.dst, {x0, y0, bw, bh}, colour);
        }
    }
    invalidate_page(g, c.dst_handle, d);
    return push_result(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"grp_modcopy", grp_modcopy},
    {"grp_modify_copy", grp_modify_copy},
    {"make_mosaic", make_mosaic},
};

} // namespace

void register_scaled_copy_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
