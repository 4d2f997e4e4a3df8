// Window mode and full screen in the running program: the display code given
// the platform, the settings and its window handler, and the switches the
// menus call.
#pragma once

#include "platform/display_mode.h"
#include "shell/runtime.h"

namespace tovrel {

// Before the window opens: the hooks, the handler and the toggle key.
void wire_display(Runtime& rt);
// After the window is open: the wide decision, the sizes, the fit flag and
// the player's scale mode.
void start_display(Runtime& rt);
// After the start script's initialisation: the full screen of the last run.
void restore_saved_full_screen(Runtime& rt);
// RegWidth3 and RegHeight3 as the display code takes them for a client of
// w x h: 0 = none, raised to the client size (three quarters of its height in
// wide mode), at most 1920 x 1200.
struct StoredScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};
StoredScreenSize stored_full_screen_size(const Runtime& rt, int32_t w, int32_t h);
// The stored size, where set, becomes the full-screen size FW x FH.
void hand_over_stored_size(Runtime& rt, int32_t w, int32_t h);
// Menu items "full screen" and "window": the switch, or the game's request
// when it handles screen modes itself (IGNORESCREENMODE).
void switch_screen_mode(Runtime& rt, bool full_screen);
// The player's choice of how the picture fills the window; stored in the
// settings file as "WindowScaleMode" (0 fit, 1 integer, 2 stretch).
void set_window_scale_mode(Runtime& rt, ScaleMode mode);
// Shutdown: back to window mode; the state to save stays what it was.
void leave_full_screen_at_exit(Runtime& rt);

} // namespace tovrel
