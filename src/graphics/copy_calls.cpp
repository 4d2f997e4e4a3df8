// Copies between two pages: plain, exchanged, transparent and multiplied.
#include "graphics/call_args.h"
#include "graphics/copy_pair.h"
#include "graphics/graphics_calls.h"
#include "graphics/raster_kernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovrel {
namespace {

SyscallResult grp_copy(const SyscallArgs& call) {
    CopyPair c;
    if (!copy_pages(call, "grp_copy", c)) {
        return push_result(call, 0);
    }
    if (!c.src->is8bit && c.dst->is8bit) {
        report_call(call, "grp_copy", "24Bit->8Bitのコピーです");
        return push_result(call, 0);
    }
    if (!clip_copy(call, c)) {
        return push_result(call, 0);
    }
    copy_rect(*c.src, c.s, *c.dst, c.d.x, c.d.y);
    // Transparency moves along only when both pages have an alpha page; otherwise the
    // destination's alpha, if it has one, stays as it was. The rectangles clipped for the colour
    // pages are reused.
    if (c.src_alpha && c.dst_alpha) {
        copy_rect(*c.src_alpha, c.s, *c.dst_alpha, c.d.x, c.d.y);
    }
    invalidate_page(graphics_of(call), c.dst_handle, c.d);
    return push_result(call, 0);
}

// Exchanges two areas of equal size through a buffer of one row. Both pages need the same pixel
// size, because the byte count is taken from a alone and used for both.
void swap_rect(Page& a, const Rect& s, Page& b, const Rect& d) {
    size_t bytes = size_t(s.width) * a.bytes_per_pixel();
    std::vector<uint8_t> buffer(bytes);
    auto swap_row = [&](int32_t r) {
        uint8_t* pa = a.row(s.y + r) + size_t(s.x) * a.bytes_per_pixel();
        uint8_t* pb = b.row(d.y + r) + size_t(d.x) * b.bytes_per_pixel();
        std::memcpy(buffer.data(), pb, bytes);
        // The row of b is saved before it is overwritten. On a single page the two rows can
        // overlap, hence memmove.
        std::memmove(pb, pa, bytes);
        std::memmove(pa, buffer.data(), bytes);
    };
    // When areas overlap on one page, the row order decides the result. Take rows A B C D with s.y
    // 0, d.y 1 and height 3: going bottom-up gives D A B C, so the destination holds the old
    // source A B C. Going top-down would give B C D A instead.
    if (&a == &b && d.y > s.y) {
        for (int32_t r = s.height - 1; r >= 0; --r) {
            swap_row(r);
        }
    } else {
        for (int32_t r = 0; r < s.height; ++r) {
            swap_row(r);
        }
    }
}

SyscallResult grp_swap(const SyscallArgs& call) {
    CopyPair c;
    if (!copy_pages(call, "grp_swap", c)) {
        return push_result(call, 0);
    }
    // The swap moves raw bytes without converting them, so the depths must match in both
    // directions, unlike in grp_copy, which accepts 8-bit to 24-bit.
    if (c.src->is8bit != c.dst->is8bit) {
        report_call(call, "grp_swap",
                    c.dst->is8bit ? "24Bit->8Bitのコピーです" : "8Bit->24Bitのコピーです");
        return push_result(call, 0);
    }
    if (!clip_copy(call, c)) {
        return push_result(call, 0);
    }
    swap_rect(*c.src, c.s, *c.dst, c.d);
    if (c.src_alpha && c.dst_alpha) {
        swap_rect(*c.src_alpha, c.s, *c.dst_alpha, c.d);
    }
    Graphics& g = graphics_of(call);
    // Both pages have changed, so each is invalidated with its own rectangle.
    invalidate_page(g, c.src_handle, c.s);
    invalidate_page(g, c.dst_handle, c.d);
    return push_result(call, 0);
}

SyscallResult grp_extcopy(const SyscallArgs& call) {
    CopyPair c;
    if (!copy_pages(call, "grp_extcopy", c)) {
        return push_result(call, 0);
    }
    // An 8-bit destination is accepted only for an 8-bit source that has no alpha page.
    if (c.dst->is8bit && (!c.src->is8bit || c.src_alpha)) {
        report_call(call, "grp_extcopy", "転送先に8ビットは指定できません");
        return push_result(call, 0);
    }
    if (!clip_copy(call, c)) {
        return push_result(call, 0);
    }
    // Transparencies outside 0..255 are limited to that range.
    int t = std::clamp(int_arg(call, 9), 0, 255);
    Graphics& g = graphics_of(call);
    // A source with an alpha page is drawn with its transparency for each pixel together with t;
    // without one, t alone applies to the whole area.
    if (c.src_alpha) {
        alpha_copy_rect(*g.kernels, *c.src, *c.src_alpha, c.s, *c.dst, c.dst_alpha, c.d.x, c.d.y,
                        t);
    } else {
        blend_rect(*g.kernels, *c.src, c.s, *c.dst, c.d.x, c.d.y, t);
    }
    invalidate_page(g, c.dst_handle, c.d);
    return push_result(call, 0);
}

// Both pages 8-bit; each destination byte becomes f(dst, src).
template <typename F> SyscallResult byte_copy(const SyscallArgs& call, std::string_view name, F f) {
    CopyPair c;
    if (!copy_pages(call, name, c)) {
        return push_result(call, 0);
    }
    if (!c.src->is8bit || !c.dst->is8bit) {
        report_call(call, name, "転送元、転送先共にに8ビットしか指定できません");
        return push_result(call, 0);
    }
    if (!clip_copy(call, c)) {
        return push_result(call, 0);
    }
    // Each source row is copied out first, so that on a shared page the writes cannot change bytes
    // of the same row that are still to be read.
    std::vector<uint8_t> row(size_t(c.s.width));
    auto apply = [&](int32_t r) {
        std::memcpy(row.data(), c.src->row(c.s.y + r) + c.s.x, row.size());
        uint8_t* out = c.dst->row(c.d.y + r) + c.d.x;
        for (size_t i = 0; i < row.size(); ++i) {
            out[i] = f(out[i], row[i]);
        }
    };
    // On one page, a copy to a lower position runs bottom-up so that source rows are read before
    // they are overwritten.
    if (c.src == c.dst && c.d.y > c.s.y) {
        for (int32_t r = c.s.height - 1; r >= 0; --r) {
            apply(r);
        }
    } else {
        for (int32_t r = 0; r < c.s.height; ++r) {
            apply(r);
        }
    }
    invalidate_page(graphics_of(call), c.dst_handle, c.d);
    return push_result(call, 0);
}

SyscallResult grp_mulcopy(const SyscallArgs& call) {
    return byte_copy(call, "grp_mulcopy", [](unsigned d, unsigned s) {
        // Adding 1 to s makes 255 keep d exactly, since d * 256 >> 8 is d, while s of 0 gives 0.
        // For d 200 and s 127 the result is 200 * 128 >> 8 = 100.
        return static_cast<uint8_t>((d * (s + 1)) >> 8);
    });
}

SyscallResult grp_revmulcopy(const SyscallArgs& call) {
    return byte_copy(call, "grp_revmulcopy", [](unsigned d, unsigned s) {
        // The same product on inverted values, so it brightens: s of 0 keeps d and s of 255 gives
        // 255. For d 100 and s 128, 155 * 128 >> 8 is 77 and the result is 178.
        return static_cast<uint8_t>(255 - (((255 - d) * (256 - s)) >> 8));
    });
}

constexpr SyscallRegistration kCalls[] = {
    {"grp_copy", grp_copy},
    {"grp_swap", grp_swap},
    {"grp_extcopy", grp_extcopy},
    {"grp_mulcopy", grp_mulcopy},
    {"grp_revmulcopy", grp_revmulcopy},
};

} // namespace

void register_copy_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
