// Transparency pages remapped through a script table of 256 entries.
#include "graphics/call_args.h"
#include "graphics/copy_pair.h"
#include "graphics/graphics_calls.h"
#include "graphics/raster_kernels.h"

#include <algorithm>
#include <array>

namespace tovrel {
namespace {

using ByteTable = std::array<uint8_t, 256>;

// The first 256 elements of an integer array, each limited to 0..255; false
// when the argument is no integer array or its innermost dimension is short.
bool table_arg(const SyscallArgs& call, int k, ByteTable& table) {
    // Script arguments count from 1, so an index above count means the argument was not passed;
    // this is tested before call.arg reads it.
    if (k > call.count) {
        return false;
    }
    const Value& v = call.arg(k);
    // The kind is tested first because v.a is read as an array only for that kind.
    if (v.kind != ValueKind::IntArray || v.a->dim1 < 256) {
        return false;
    }
    const ArrayElement* e = v.a->elements();
    for (size_t i = 0; i < 256; ++i) {
        // The limit comes before the narrowing cast: 300 becomes 255 and -5 becomes 0, where a
        // bare cast would wrap them to 44 and 251.
        table[i] = static_cast<uint8_t>(std::clamp(e[i].i, 0, 255));
    }
    return true;
}

// Rewrites the top-left area common to both pages, looking up each source byte in the table.
// Source and destination may be the same page, since each pixel is read before it is written and
// depends on no other. Every failure still pushes 0, so the script gets a result on each path.
SyscallResult make_alfa_table(const SyscallArgs& call) {
    constexpr std::string_view kName = "make_alfa_table";
    Page* src = page_arg(call, 1, kName, "転送元ページが存在しません");
    if (!src) {
        return push_result(call, 0);
    }
    Page* dst = page_arg(call, 2, kName, "転送先ページが存在しません");
    if (!dst) {
        return push_result(call, 0);
    }
    if (!src->is8bit) {
        report_call(call, kName, "転送元αのページが８ビットでは有りません");
        return push_result(call, 0);
    }
    if (!dst->is8bit) {
        report_call(call, kName, "転送先αのページが８ビットでは有りません");
        return push_result(call, 0);
    }
    ByteTable table;
    if (!table_arg(call, 3, table)) {
        report_call(call, kName, "配列の要素が不足しています。");
        return push_result(call, 0);
    }
    // Destination pixels outside the common area keep their values.
    int32_t w = std::min(src->width, dst->width), h = std::min(src->height, dst->height);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = src->row(y);
        uint8_t* out = dst->row(y);
        for (int32_t x = 0; x < w; ++x) {
            out[x] = table[in[x]];
        }
    }
    invalidate_page(graphics_of(call), int_arg(call, 2), {0, 0, dst->width, dst->height});
    return push_result(call, 0);
}

// Draws the source using the base page's values, remapped through the table, as transparency. The
// remapped values go to a temporary page, so the base itself stays unchanged.
SyscallResult grp_alfa_tabled_copy(const SyscallArgs& call) {
    constexpr std::string_view kName = "grp_alfa_tabled_copy";
    CopyPair c;
    if (!copy_pages(call, kName, c)) {
        return push_result(call, 0);
    }
    Page* base = page_arg(call, 9, kName, "αのベースページが存在しません");
    if (!base) {
        return push_result(call, 0);
    }
    if (!base->is8bit) {
        report_call(call, kName, "αのページが８ビットでは有りません");
        return push_result(call, 0);
    }
    // A 24-bit source with an 8-bit destination gets its own message here; the other 8-bit
    // destinations are refused after the table check.
    if (!c.src->is8bit && c.dst->is8bit) {
        report_call(call, kName, "24Bit->8Bitのコピーです");
        return push_result(call, 0);
    }
    ByteTable table;
    if (!table_arg(call, 10, table)) {
        report_call(call, kName, "配列の要素が不足しています。");
        return push_result(call, 0);
    }
    // The transparent copy writes 24-bit pixels only.
    if (c.dst->is8bit) {
        report_call(call, kName, "転送先に8ビットは指定できません");
        return push_result(call, 0);
    }
    if (!clip_copy(call, c)) {
        return push_result(call, 0);
    }
    // The base gives the transparency of each source pixel: what of the
    // source it does not cover is not drawn.
    c.s.width = std::min(c.s.width, base->width - c.s.x);
    c.s.height = std::min(c.s.height, base->height - c.s.y);
    // The limits above go negative when the clipped source starts beyond the base: a base 100 wide
    // with c.s.x at 120 leaves -20.
    if (c.s.width <= 0 || c.s.height <= 0) {
        return push_result(call, 0);
    }
    // The destination takes the reduced size too, so the later invalidation covers just the drawn
    // area.
    c.d.width = c.s.width;
    c.d.height = c.s.height;
    Graphics& g = graphics_of(call);
    // The temporary page has the base's full size so that c.s addresses it with the same
    // coordinates as the source. Only the part inside c.s is filled, and only that part is used.
    std::unique_ptr<Page> mapped = allocate_page(g.boxes, base->width, base->height, true, false);
    for (int32_t y = 0; y < c.s.height; ++y) {
        const uint8_t* in = base->row(c.s.y + y) + c.s.x;
        uint8_t* out = mapped->row(c.s.y + y) + c.s.x;
        for (int32_t x = 0; x < c.s.width; ++x) {
            out[x] = table[in[x]];
        }
    }
    alpha_copy_rect(*g.kernels, *c.src, *mapped, c.s, *c.dst, c.dst_alpha, c.d.x, c.d.y, 0);
    invalidate_page(g, c.dst_handle, c.d);
    return push_result(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"make_alfa_table", make_alfa_table},
    {"grp_alfa_tabled_copy", grp_alfa_tabled_copy},
};

} // namespace

void register_alpha_table_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
