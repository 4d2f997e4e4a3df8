// Window mode and full screen: the display state, the switches between them,
// the debounced toggle, the menu reveal and the client height.
#pragma once

#include "graphics/display_modes.h"

#include <cstdint>
#include <functional>

namespace tovrel {

struct Graphics;
class Platform;

inline constexpr int32_t kToggleKeyDefault = 115; // F4
inline constexpr int32_t kToggleKeyBex = 113;     // F2
inline constexpr uint64_t kToggleDebounceMs = 1000;
// The menu bar's height: the cursor below it hides the revealed bar.
inline constexpr int32_t kMenuBarHeight = 24;

struct DisplayHooks {
    // The topmost setter: stores the flag (-1 re-applies the stored one).
    std::function<void(int32_t flag)> set_topmost;
    // The toggles call these when set (the game may handle screen modes itself).
    std::function<void()> enter_window_mode;
    std::function<void()> enter_full_screen;
    // After every switch, with the new state.
    std::function<void(bool full_screen)> switched;
};

struct DisplayState {
    Platform* platform = nullptr;
    DisplayHooks hooks;
    int32_t client_width = 640, client_height = 480; // W, H
    int32_t full_width = 960, full_height = 600;     // FW, FH
    bool full_width_known = false, full_height_known = false;
    int32_t wide_mode = 0;
    int32_t status_allowance = 0;
    int32_t refresh = 0, bits = 0; // FullScFreq, FullScBits: no mode is really set
    bool fit = false;
    int32_t toggle_key = kToggleKeyDefault;
    bool full_screen = false;
    bool reveal_enabled = false, revealed = false;
    int32_t reveal_shift = 0;
    int32_t fit_base_x = 0, fit_base_y = 0;
    bool switched_once = false;
    uint64_t last_switch_ms = 0;
    // The cursor's last picture row, for the menu reveal.
    int32_t cursor_y = 1 << 20;
    bool alt_held = false; // Alt+Enter toggles
    // A movie plays: losing the focus keeps full screen.
    bool movie_playing = false;
    ScaleMode scale_mode = ScaleMode::Fit;
};

// Stores W x H and the status bar; finds FW and FH when not yet known.
void set_display_size(Graphics& g, int32_t width, int32_t height, bool status_bar);
// The stored full-screen size of the settings, when set.
void set_full_screen_size(DisplayState& d, int32_t width, int32_t height);
void find_full_width(DisplayState& d, int32_t width, int32_t height);
void find_full_height(DisplayState& d, int32_t width, int32_t height);

void enter_full_screen(Graphics& g);
void leave_full_screen(Graphics& g);
// The toggle key, Alt+Enter or a maximise: ignored within a second of the last switch.
void toggle_full_screen(Graphics& g);
// Full screen: reveals the menu bar when the cursor is at the top, hides it below.
void menu_reveal_check(Graphics& g, int32_t cursor_y);
// The window keeps W x H of picture (after start-up and screen_set_size).
void keep_client_height(Graphics& g);

} // namespace tovrel
