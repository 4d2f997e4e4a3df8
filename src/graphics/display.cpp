#include "graphics/display.h"

#include "graphics/graphics.h"
#include "graphics/view.h"
#include "platform/platform.h"

namespace tovrel {
namespace {

uint64_t now_ms(const DisplayState& d) {
    return d.platform ? d.platform->now_ms() : 0;
}

void set_mode_offset(Graphics& g, int32_t x, int32_t y) {
    ViewState& v = g.scene.view;
    v.mode_offset_x = x;
    v.mode_offset_y = y;
    update_bordered(v);
    present_rect(g, std::nullopt);
    invalidate_window(g);
}

void undo_fit(Graphics& g) {
    DisplayState& d = g.display;
    if (!d.fit) {
        return;
    }
    set_view(g, 0, 0, d.client_width, d.client_height, 1000, 1000);
    g.scene.view.script_offset_x -= d.fit_base_x;
    g.scene.view.script_offset_y -= d.fit_base_y;
    d.fit_base_x = d.fit_base_y = 0;
}

void note_switch(DisplayState& d) {
    d.switched_once = true;
    d.last_switch_ms = now_ms(d);
    if (d.hooks.switched) {
        d.hooks.switched(d.full_screen);
    }
}

void show_menu(Graphics& g, bool revealed) {
    DisplayState& d = g.display;
    d.revealed = revealed;
    // The bar is drawn over the picture instead of moving the window below the
    // screen's top edge, so the picture does not shift.
    if (d.platform) {
        d.platform->set_menu_revealed(revealed);
    }
}

} // namespace

void set_full_screen_size(DisplayState& d, int32_t width, int32_t height) {
    if (width > 0) {
        d.full_width = width;
        d.full_width_known = true;
    }
    if (height > 0) {
        d.full_height = height;
        d.full_height_known = true;
    }
}

void find_full_width(DisplayState& d, int32_t width, int32_t height) {
    if (!d.full_width_known && d.platform) {
        d.full_width =
            search_full_screen_mode(d.platform->display_modes(), d.wide_mode, width, height).width;
        d.full_width_known = true;
    }
}

void find_full_height(DisplayState& d, int32_t width, int32_t height) {
    if (!d.full_height_known && d.platform) {
        d.full_height =
            search_full_screen_mode(d.platform->display_modes(), d.wide_mode, width, height).height;
        d.full_height_known = true;
    }
}

void set_display_size(Graphics& g, int32_t width, int32_t height, bool status_bar) {
    DisplayState& d = g.display;
    d.client_width = width;
    d.client_height = height;
    // The desktop's window manager draws the caption; the debug strip is ours.
    d.status_allowance = status_bar ? 24 : 0;
    find_full_width(d, width, height);
    find_full_height(d, width, height);
}

void enter_full_screen(Graphics& g) {
    DisplayState& d = g.display;
    if (d.full_screen || !d.platform) {
        return;
    }
    // On top while in full screen; the stored setting is not changed.
    if (d.hooks.set_topmost) {
        d.platform->set_topmost(true);
    }
    find_full_width(d, d.client_width, d.client_height);
    find_full_height(d, d.client_width, d.client_height);
    FullScreenFit f = full_screen_fit(d.full_width, d.full_height, d.client_width, d.client_height);
    if (d.fit && f.steps != 50) {
        set_view(g, 0, 0, d.client_width, d.client_height, f.zoom, f.zoom);
        d.fit_base_x = f.offset_x;
        d.fit_base_y = f.offset_y;
        g.scene.view.script_offset_x += f.offset_x;
        g.scene.view.script_offset_y += f.offset_y;
    }
    // Desktop full screen: the display keeps its mode (no refresh rate or depth
    // is set) and the FW x FH area is scaled onto it.
    if (!d.platform->set_full_screen(true, d.full_width, d.full_height)) {
        // The zoom goes with the failed switch, so window mode looks as before.
        undo_fit(g);
        update_bordered(g.scene.view);
        invalidate_window(g);
        return;
    }
    show_menu(g, false);
    d.full_screen = true;
    d.reveal_enabled = true;
    set_mode_offset(g, (d.full_width - d.client_width) / -2,
                    (d.full_height - d.client_height) / -2);
    note_switch(d);
}

void leave_full_screen(Graphics& g) {
    DisplayState& d = g.display;
    if (!d.full_screen || !d.platform) {
        return;
    }
    if (d.hooks.set_topmost) {
        d.hooks.set_topmost(-1);
    }
    undo_fit(g);
    d.platform->set_full_screen(false, d.client_width, d.client_height);
    d.full_screen = false;
    d.reveal_enabled = false;
    show_menu(g, false);
    // Other windows' placement is the desktop's business here: nothing moved them.
    set_mode_offset(g, 0, 0);
    note_switch(d);
}

void toggle_full_screen(Graphics& g) {
    DisplayState& d = g.display;
    if (d.switched_once && now_ms(d) - d.last_switch_ms < kToggleDebounceMs) {
        return;
    }
    if (d.full_screen) {
        if (d.hooks.enter_window_mode) {
            d.hooks.enter_window_mode();
        } else {
            leave_full_screen(g);
        }
    } else if (d.hooks.enter_full_screen) {
        d.hooks.enter_full_screen();
    } else {
        enter_full_screen(g);
    }
    // A request the game carries out later still counts as the switch.
    d.switched_once = true;
    d.last_switch_ms = now_ms(d);
}

void menu_reveal_check(Graphics& g, int32_t cursor_y) {
    DisplayState& d = g.display;
    if (!d.full_screen || !d.reveal_enabled) {
        return;
    }
    if (d.revealed && cursor_y > d.reveal_shift) {
        show_menu(g, false);
    } else if (!d.revealed && cursor_y <= 3) {
        show_menu(g, true);
    }
}

void keep_client_height(Graphics& g) {
    DisplayState& d = g.display;
    // A desktop menu bar never wraps onto more lines here, so the client area
    // keeps the picture's height as sized; what remains is the reveal shift.
    d.reveal_shift = d.status_allowance + kMenuBarHeight;
}

} // namespace tovrel
