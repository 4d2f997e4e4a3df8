// Creating, releasing and inspecting pages, single pixels and the front page
// (pages from picture files: picture_calls.cpp).
#include "base/text_format.h"
#include "graphics/call_args.h"
#include "graphics/front_page.h"
#include "graphics/graphics_calls.h"
#include "vm/vm.h"

#include <string>

namespace tovrel {
namespace {

constexpr const char* kNoPage = "ページが存在しません";
constexpr const char* kSizeMessage = "大きさが０以下のページは作成できません";

// Shared by both creating calls. The page is 8-bit only when a third argument is given and is 0;
// left out, it is 24-bit. A size below 1 is reported, yet a page is still made with that side
// raised to 1, so 0 x -5 gives 1 x 1 and the caller gets a handle in any case.
int32_t create_sized(const SyscallArgs& call, std::string_view name) {
    Graphics& g = graphics_of(call);
    int32_t w = int_arg(call, 1), h = int_arg(call, 2);
    bool is8bit = call.count >= 3 && int_arg(call, 3) == 0;
    if (w <= 0 || h <= 0) {
        report_call(call, name, kSizeMessage);
    }
    return create_page(g.pages, g.boxes, w < 1 ? 1 : w, h < 1 ? 1 : h, is8bit, false, true);
}

// The handle must name an existing page, as the lookup is not checked. Owning means that
// page_release frees the alpha page together with this one; a borrowed alpha page is left alone
// there.
void attach_owned_alpha(Graphics& g, int32_t handle, int32_t alpha) {
    Page* page = find_page(g.pages, handle);
    page->alpha = alpha;
    page->owns_alpha = true;
}

SyscallResult page_create(const SyscallArgs& call) {
    return push_result(call, create_sized(call, "page_create"));
}

SyscallResult page_create_withalfa(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    int32_t handle = create_sized(call, "page_create_withalfa");
    // The alpha page takes its size from the page and not from the arguments, because create_sized
    // may have raised a side to 1 and the two must match.
    const Page* page = find_page(g.pages, handle);
    attach_owned_alpha(g, handle,
                       create_page(g.pages, g.boxes, page->width, page->height, true, false, true));
    return push_result(call, handle);
}

// The script gets 0 whether the page was freed, refused or not found.
SyscallResult page_release(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    int32_t handle = int_arg(call, 1);
    Page* page = page_arg(call, 1, "page_release", kNoPage);
    if (!page) {
        return push_result(call, 0);
    }
    // A page that a sprite still shows is kept. The hook is optional; when it is not set, the test
    // is skipped.
    if (g.hooks.page_shown_by_sprite && g.hooks.page_shown_by_sprite(g, handle)) {
        report_call(call, "page_release", "指定されたページはスプライトに参照されています");
        return push_result(call, 0);
    }
    // Done while the page still exists, since its alpha handle is read from it. Other pages that
    // borrowed this alpha page lose their link inside free_page.
    if (page->owns_alpha && is_page(g.pages, page->alpha)) {
        free_page(g.pages, page->alpha, false);
    }
    free_page(g.pages, handle, false);
    return push_result(call, 0);
}

SyscallResult page_drawmode(const SyscallArgs& call) {
    Page* page = page_arg(call, 1, "page_drawmode", kNoPage);
    if (!page) {
        return push_result(call, 0);
    }
    if (page->is8bit) {
        report_call(call, "page_drawmode", "８ビットページは変更できません");
        return push_result(call, 0);
    }
    int32_t mode = int_arg(call, 2);
    // Setting the mode it already has causes no redraw; a real change marks the whole page, since
    // each of its pixels may now look different.
    if (mode != page->drawmode) {
        page->drawmode = mode;
        invalidate_page(graphics_of(call), int_arg(call, 1), {0, 0, page->width, page->height});
    }
    return push_result(call, 0);
}

// Attaches an existing page as borrowed alpha. It must be 8-bit and of exactly the same size; all
// checks come before the first change, so a refused call leaves the old alpha page attached.
SyscallResult page_set_antidata(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    Page* page = page_arg(call, 1, "set_antidata", "設定の親ページが存在しません");
    if (!page) {
        return push_result(call, 0);
    }
    int32_t alpha_handle = int_arg(call, 2);
    Page* alpha = page_arg(call, 2, "set_antidata", "αページが存在しません");
    if (!alpha) {
        return push_result(call, 0);
    }
    if (!alpha->is8bit) {
        report_call(call, "page_set_antidata", "αデータのページは８ビットで無いといけません");
        return push_result(call, 0);
    }
    if (alpha->width != page->width || alpha->height != page->height) {
        report_call(call, "page_set_antidata", "ページの大きさをそろえる必要が有ります。");
        return push_result(call, 0);
    }
    // Attaching the page's own alpha page again keeps it alive, now borrowed.
    if (page->owns_alpha && page->alpha != alpha_handle) {
        // free_page sets this page's alpha to 0 when it frees the old one, so the new handle has
        // to be stored after this call.
        free_page(g.pages, page->alpha, false);
    }
    page->owns_alpha = false;
    page->alpha = alpha_handle;
    return push_result(call, 0);
}

// Takes a page handle or a value that the sprite_source hook can turn into one. Pages are tried
// first, so the hook is asked only when no page has that handle. A page without alpha gives 0 with
// no report.
SyscallResult get_alfapage(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    int32_t value = int_arg(call, 1);
    if (const Page* page = find_page(g.pages, value)) {
        return push_result(call, page->alpha);
    }
    if (g.hooks.sprite_source) {
        if (std::optional<int32_t> source = g.hooks.sprite_source(g, value)) {
            if (const Page* page = find_page(g.pages, *source)) {
                return push_result(call, page->alpha);
            }
        }
    }
    report_call(call, "get_alfapage", "指定ページが存在しません");
    return push_result(call, 0);
}

SyscallResult page_len_x(const SyscallArgs& call) {
    const Page* page = page_arg(call, 1, "page_len_x", kNoPage);
    return push_result(call, page ? page->width : 0);
}

SyscallResult page_len_y(const SyscallArgs& call) {
    const Page* page = page_arg(call, 1, "page_len_y", kNoPage);
    return push_result(call, page ? page->height : 0);
}

// Uses is_page and not page_arg, so a missing page is an ordinary answer of 0.
SyscallResult is_page_exist(const SyscallArgs& call) {
    return push_result(call, is_page(graphics_of(call).pages, int_arg(call, 1)) ? 1 : 0);
}

SyscallResult grp_point_get(const SyscallArgs& call) {
    const Page* page = page_arg(call, 1, "grp_point_get", kNoPage);
    if (!page) {
        return push_result(call, 0);
    }
    int32_t x = int_arg(call, 2), y = int_arg(call, 3);
    if (x < 0 || y < 0 || x >= page->width || y >= page->height) {
        // Colours run from 0 to 0xFFFFFF, so -1 cannot be mistaken for one.
        return push_result(call, -1);
    }
    // An 8-bit pixel is looked up in the palette, so both kinds of page give a colour. Blue ends
    // up in the high byte: the bytes 3, 2, 1 give 0x030201.
    const uint8_t* p =
        page->is8bit ? &page->palette[size_t(page->row(y)[x]) * 4] : page->row(y) + size_t(x) * 3;
    return push_result(call, (int32_t{p[0]} << 16) | (int32_t{p[1]} << 8) | p[2]);
}

SyscallResult grp_point_set(const SyscallArgs& call) {
    Page* page = page_arg(call, 1, "grp_point_set", kNoPage);
    if (!page) {
        return push_result(call, 0);
    }
    int32_t x = int_arg(call, 2), y = int_arg(call, 3);
    uint32_t colour = static_cast<uint32_t>(int_arg(call, 4));
    // A point outside the page is ignored without a report.
    if (x < 0 || y < 0 || x >= page->width || y >= page->height) {
        return push_result(call, 0);
    }
    if (page->is8bit) {
        // On an 8-bit page the low byte is stored as the palette index, with no search for a near
        // colour. With the grey palette, 0x808080 stores 128, which grp_point_get reads back as
        // 0x808080.
        page->row(y)[x] = static_cast<uint8_t>(colour);
    } else {
        uint8_t* p = page->row(y) + size_t(x) * 3;
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
    }
    invalidate_page(graphics_of(call), int_arg(call, 1), {x, y, 1, 1});
    return push_result(call, 0);
}

// Takes red, green, blue and packs them in the layout the point calls use: 1, 2, 3 give 0x030201.
// Only the low 8 bits of each count, so 300 becomes 44.
SyscallResult grp_rgb(const SyscallArgs& call) {
    return push_result(call, ((int_arg(call, 3) & 255) << 16) | ((int_arg(call, 2) & 255) << 8) |
                                 (int_arg(call, 1) & 255));
}

SyscallResult set_frontbuffer(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    if (!page_arg(call, 1, "set_frontbuffer", kNoPage)) {
        // A bad handle changes nothing and gives back the current front page.
        return push_result(call, g.front_page);
    }
    return push_result(call, set_front_page(g, int_arg(call, 1)));
}

SyscallResult get_frontbuffer(const SyscallArgs& call) {
    return push_result(call, graphics_of(call).front_page);
}

// Pairs each script name with its function. The functions are local to this file, so a new call
// can be reached only after it gets a row here.
constexpr SyscallRegistration kCalls[] = {
    {"page_create", page_create},
    {"page_create_withalfa", page_create_withalfa},
    {"page_release", page_release},
    {"page_drawmode", page_drawmode},
    {"page_set_antidata", page_set_antidata},
    {"get_alfapage", get_alfapage},
    {"page_len_x", page_len_x},
    {"page_len_y", page_len_y},
    {"is_page_exist", is_page_exist},
    {"grp_point_get", grp_point_get},
    {"grp_point_set", grp_point_set},
    {"grp_rgb", grp_rgb},
    {"set_frontbuffer", set_frontbuffer},
    {"get_frontbuffer", get_frontbuffer},
};

} // namespace

void register_page_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
