// Invalidation, the redraw lock and the view of the front page.
#include "graphics/call_args.h"
#include "graphics/graphics_calls.h"
#include "graphics/view.h"

#include <climits>
#include <cmath>

namespace tovrel {
namespace {

// Script calls that mark page areas for redraw, hold back the display with a counter, and set the
// offset, view, size and zoom of the front page. Each handler reads its arguments by 1-based
// index, changes the scene or its ViewState and pushes 0. View, size and zoom go through set_view,
// while offset and size also set the script offset, so the bordered state has to be updated before
// the window is invalidated. The view stored by screen_set_view is the one that screen_set_size
// later scales and centres.
SyscallResult invalidate_rect(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    Page* p = page_arg(call, 1, "invalidate_rect", "ページが存在しません");
    if (p) {
        // Fewer than five arguments cannot hold a page and a full rectangle, so the whole page is
        // taken.
        Rect r = call.count < 5 ? Rect{0, 0, p->width, p->height} : rect_arg(call, 2);
        invalidate_page(g, int_arg(call, 1), r);
    }
    return push_result(call, 0);
}

SyscallResult draw_lock(const SyscallArgs& call) {
    int32_t& lock = graphics_of(call).scene.redraw_lock;
    // The count stops at INT32_MAX because signed overflow would be undefined. Locks nest: each
    // one needs its own unlock.
    lock += lock < INT32_MAX ? 1 : 0;
    return push_result(call, 0);
}

// An unlock without a lock does nothing: a count below 0 would hold the
// display for good.
SyscallResult draw_unlock(const SyscallArgs& call) {
    int32_t& lock = graphics_of(call).scene.redraw_lock;
    lock -= lock > 0 ? 1 : 0;
    return push_result(call, 0);
}

SyscallResult screen_set_offset(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    ViewState& v = g.scene.view;
    int32_t bx = v.ignore_screen_mode ? v.base_offset_x : g.display.fit_base_x;
    int32_t by = v.ignore_screen_mode ? v.base_offset_y : g.display.fit_base_y;
    v.script_offset_x = int_arg(call, 1) + bx;
    v.script_offset_y = int_arg(call, 2) + by;
    update_bordered(v);
    present_rect(g, std::nullopt);
    invalidate_window(g);
    return push_result(call, 0);
}

SyscallResult screen_set_view(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    ViewState& v = g.scene.view;
    // The script passes width and height first and the origin last, the reverse of the order in
    // Rect.
    v.script_view = {int_arg(call, 3), int_arg(call, 4), int_arg(call, 1), int_arg(call, 2)};
    v.script_view_set = true;
    set_view(g, v.script_view.x, v.script_view.y, v.script_view.width, v.script_view.height, -1,
             -1);
    return push_result(call, 0);
}

SyscallResult screen_set_size(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    ViewState& v = g.scene.view;
    // Zoom is in thousandths, so an absent factor means 1:1.
    int32_t zx = call.count >= 3 ? int_arg(call, 3) : 1000;
    int32_t zy = call.count >= 4 ? int_arg(call, 4) : 1000;
    Rect view = v.script_view_set ? v.script_view : Rect{0, 0, v.page_width, v.page_height};
    set_view(g, view.x, view.y, view.width, view.height, zx, zy);
    // Half the space left around the zoomed view, negated: a client 800 wide and a view 640 wide
    // at zoom 1000 give (800 - 640) / -2 = -80. The product is 64-bit so that large zooms do not
    // overflow.
    v.base_offset_x =
        static_cast<int32_t>((int_arg(call, 1) - int64_t{zx} * view.width / 1000) / -2);
    v.base_offset_y =
        static_cast<int32_t>((int_arg(call, 2) - int64_t{zy} * view.height / 1000) / -2);
    // This replaces whatever screen_set_offset stored, so a script that wants its own offset must
    // set it after the size.
    v.script_offset_x = v.base_offset_x;
    v.script_offset_y = v.base_offset_y;
    update_bordered(v);
    invalidate_window(g);
    if (v.resize_window) {
        v.resize_window(int_arg(call, 1), int_arg(call, 2));
    }
    return push_result(call, 0);
}

// The zoomed client area is centred on the client: the view origin is
// chosen so that the middle of the page stays in the middle of the window.
SyscallResult screen_set_zoom(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    ViewState& v = g.scene.view;
    auto z = static_cast<int32_t>(std::trunc(static_cast<double>(float_arg(call, 1)) * 1000.0));
    // An even z makes the halving of cw * (z - 1000) below exact; 1.125 becomes 1125, then 1124.
    if (z % 2 != 0) {
        z -= 1;
    }
    // z divides below, so zero must stop here; the view then stays as it was.
    if (z <= 0) {
        return push_result(call, 0);
    }
    int32_t cw = v.page_width, ch = v.page_height;
    if (const Page* shell = find_page(g.pages, g.shell_front_page)) {
        cw = shell->width;
        ch = shell->height;
    }
    // Page point shown at the window's corner: half the hidden part of the zoomed page.
    int32_t vx = static_cast<int32_t>((int64_t{cw} * (z - 1000) / 2) / z);
    // A height of 600 at z = 2000 gives 600 * 1000 / 2 / 2000 = 150: rows 150 to 449 fill the
    // window. Below 1000 the origin turns negative.
    int32_t vy = static_cast<int32_t>((int64_t{ch} * (z - 1000) / 2) / z);
    set_view(g, vx, vy, cw, ch, z, z);
    return push_result(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"invalidate_rect", invalidate_rect}, {"draw_lock", draw_lock},
    {"draw_unlock", draw_unlock},         {"screen_set_offset", screen_set_offset},
    {"screen_set_view", screen_set_view}, {"screen_set_size", screen_set_size},
    {"screen_set_zoom", screen_set_zoom},
};

} // namespace

void register_screen_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
