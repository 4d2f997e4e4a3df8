// Rectangle fills and colour effects on one page.
#include "graphics/call_args.h"
#include "graphics/graphics_calls.h"
#include "graphics/raster_kernels.h"

#include <algorithm>

namespace tovrel {
namespace {

constexpr const char* kNoPage = "ページが存在しません";
constexpr const char* kNot8bit = "256色には対応していません。";

// The page of argument 1 and its clipped rectangle (arguments 2-5); null when
// the page is missing (reported) or nothing is left.
Page* clipped_target(const SyscallArgs& call, std::string_view name, Rect& r) {
    // A missing page is reported by page_arg, and r is filled in even then, so callers may look at
    // r only when they get a page back.
    Page* page = page_arg(call, 1, name, kNoPage);
    r = rect_arg(call, 2);
    // clip_rect is true when nothing of the rectangle is left, hence the negation. Otherwise r now
    // holds the part inside the page.
    return page && !clip_rect(*page, r) ? page : nullptr;
}

SyscallResult grp_boxfill(const SyscallArgs& call) {
    Rect r;
    if (Page* page = clipped_target(call, "grp_boxfill", r)) {
        fill_rect(*page, r, static_cast<uint32_t>(int_arg(call, 6)));
        // r was clipped in place, so the reported rectangle is the one that was filled.
        invalidate_page(graphics_of(call), int_arg(call, 1), r);
    }
    // The script gets 0 whether or not anything was drawn.
    return push_result(call, 0);
}

SyscallResult grp_extboxfill(const SyscallArgs& call) {
    Rect r;
    if (Page* page = clipped_target(call, "grp_extboxfill", r)) {
        Graphics& g = graphics_of(call);
        blend_fill_rect(*g.kernels, *page, r, static_cast<uint32_t>(int_arg(call, 6)),
                        int_arg(call, 7));
        invalidate_page(g, int_arg(call, 1), r);
    }
    return push_result(call, 0);
}

// The 24-bit page of argument 1; 8-bit pages are refused with the call's message.
Page* clipped_24bit_target(const SyscallArgs& call, std::string_view name, Rect& r) {
    Page* page = page_arg(call, 1, name, kNoPage);
    // This test must come before is8bit is read, since page may be null here.
    if (!page) {
        return nullptr;
    }
    if (page->is8bit) {
        report_call(call, name, kNot8bit);
        return nullptr;
    }
    r = rect_arg(call, 2);
    return clip_rect(*page, r) ? nullptr : page;
}

template <typename F> void for_each_byte(Page& page, const Rect& r, F f) {
    for (int32_t y = 0; y < r.height; ++y) {
        // A 24-bit pixel takes three bytes. No bounds are checked in these loops, so r must
        // already be clipped to the page.
        uint8_t* row = page.row(r.y + y) + size_t(r.x) * 3;
        for (size_t i = 0; i < size_t(r.width); ++i) {
            row[3 * i + 0] = f(row[3 * i + 0], 0);
            row[3 * i + 1] = f(row[3 * i + 1], 1);
            row[3 * i + 2] = f(row[3 * i + 2], 2);
        }
    }
}

// Channel c (0 blue, 1 green, 2 red) of a 0x00BBGGRR colour.
unsigned channel_of(uint32_t colour, int c) {
    // For 0x00102030, c = 0 shifts by 16 and gives 0x10, c = 1 shifts by 8 and gives 0x20, c = 2
    // gives 0x30.
    return (colour >> (16 - 8 * c)) & 255;
}

SyscallResult grp_mulboxfill(const SyscallArgs& call) {
    Rect r;
    if (Page* page = clipped_24bit_target(call, "grp_mulboxfill", r)) {
        uint32_t colour = static_cast<uint32_t>(int_arg(call, 6));
        for_each_byte(*page, r, [colour](uint8_t v, int c) {
            // Adding 1 lets a channel of 255 keep v exactly (256 * v >> 8), while 0 turns every v
            // to 0. A channel of 127 halves: 128 * 200 >> 8 = 100.
            return static_cast<uint8_t>(((channel_of(colour, c) + 1) * v) >> 8);
        });
        invalidate_page(graphics_of(call), int_arg(call, 1), r);
    }
    return push_result(call, 0);
}

SyscallResult grp_reverse(const SyscallArgs& call) {
    Rect r;
    if (Page* page = clipped_24bit_target(call, "grp_reverse", r)) {
        // Applying this twice gives back the old picture.
        for_each_byte(*page, r, [](uint8_t v, int) { return static_cast<uint8_t>(255 - v); });
        invalidate_page(graphics_of(call), int_arg(call, 1), r);
    }
    return push_result(call, 0);
}

struct Sepia {
    uint32_t dark, light;
    bool blended;
    unsigned h, k; // weights of the old and the mapped value

    // bgr: the three bytes blue, green, red, changed in place.
    void apply(uint8_t* bgr) const {
        // The brightness l, from 1 to 1786, is taken before the loop because the loop overwrites
        // the bytes it is made from.
        unsigned l = bgr[0] + 4u * bgr[1] + 2u * bgr[2] + 1;
        unsigned m = 2049 - l;
        for (int c = 0; c < 3; ++c) {
            // The weights m and l add up to 2049, so two channels of 255 give 2049 * 255 >> 11 =
            // 255 and the result fits a byte.
            unsigned s = (m * channel_of(dark, c) + l * channel_of(light, c)) >> 11;
            // h + k is 257, and 257 * 255 / 256 is still 255, so the blend cannot overflow the
            // byte.
            bgr[c] = static_cast<uint8_t>(blended ? (h * bgr[c] + k * s) / 256 : s);
        }
    }
};

SyscallResult grp_sepia(const SyscallArgs& call) {
    Rect r;
    // Unlike the multiply and reverse calls, this one takes 8-bit pages too.
    Page* page = clipped_target(call, "grp_sepia", r);
    if (!page) {
        return push_result(call, 0);
    }
    Sepia sepia{static_cast<uint32_t>(int_arg(call, 6)), static_cast<uint32_t>(int_arg(call, 7)),
                call.count >= 8, 0, 0};
    if (sepia.blended) {
        // Argument 8 is how much of the old colour stays: 255 gives h = 256, k = 1 and leaves it
        // unchanged, 0 gives h = 1, k = 256 and the full mapped colour.
        sepia.h = unsigned(std::clamp(int_arg(call, 8), 0, 255)) + 1;
        sepia.k = 257 - sepia.h;
    }
    Graphics& g = graphics_of(call);
    if (page->is8bit) {
        // The colour table changes, so every pixel of the page may look different.
        for (int i = 0; i < 256; ++i) {
            // Palette entries are four bytes apart, and apply changes the first three.
            sepia.apply(&page->palette[size_t(i) * 4]);
        }
        invalidate_page(g, int_arg(call, 1), {0, 0, page->width, page->height});
        return push_result(call, 0);
    }
    for (int32_t y = 0; y < r.height; ++y) {
        uint8_t* row = page->row(r.y + y) + size_t(r.x) * 3;
        for (int32_t i = 0; i < r.width; ++i) {
            sepia.apply(row + size_t(i) * 3);
        }
    }
    invalidate_page(g, int_arg(call, 1), r);
    return push_result(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"grp_boxfill", grp_boxfill},       {"grp_extboxfill", grp_extboxfill},
    {"grp_mulboxfill", grp_mulboxfill}, {"grp_reverse", grp_reverse},
    {"grp_sepia", grp_sepia},
};

} // namespace

void register_fill_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
