/*
 * Connects the display code to the platform, the settings and the window messages. wire_display
 * comes first and installs the hooks and the handler; start_display then works out the sizes and
 * the wide mode, and restore_saved_full_screen may go to full screen after that. Requests from the
 * hooks and from menus meet in switch_screen_mode, which either switches or posts a request for
 * the game. The state is shared through rt.graphics.display, while rt.shell.full_screen follows it
 * through the switched hook.
 */
#include "shell/display_wiring.h"

#include "graphics/display.h"
#include "graphics/display_modes.h"
#include "shell/menu_commands.h"
#include "shell/movie_wiring.h"
#include "shell/runtime_settings.h"
#include "shell/window_handler_chain.h"
#include "shell/window_messages.h"
#include "vm/system_requests.h"

#include <algorithm>

namespace tovrel {
namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyAlt = 18;
constexpr uint64_t kFocusGraceMs = 2000;
constexpr const char* kScaleModeSetting = "WindowScaleMode";

bool game_handles_modes(const Runtime& rt) {
    return env_int(rt.env, EnvInt::IGNORESCREENMODE) != 0;
}

// The full-screen handler. A maximised window stays a larger window (it can
// be resized); another program's display change, the power broadcast and the
// system menu key have no counterpart in the desktop's full screen.
int display_handler(void* runtime, const WindowMessage& m) {
    Runtime& rt = *static_cast<Runtime*>(runtime);
    Graphics& g = rt.graphics;
    DisplayState& d = g.display;
    switch (m.message) {
    case kMsgKeyDown: {
        auto key = static_cast<int32_t>(m.wparam);
        // The key message names one key, so the state of Alt is kept in alt_held between messages.
        d.alt_held = d.alt_held || key == kKeyAlt;
        if (key == d.toggle_key || (key == kKeyEnter && d.alt_held)) {
            toggle_full_screen(g);
        }
        break;
    }
    // Enter pressed while Alt is held comes as a system key.
    case kMsgSysKeyDown:
        if (static_cast<int32_t>(m.wparam) == kKeyEnter) {
            toggle_full_screen(g);
        }
        break;
    case kMsgKeyUp:
        d.alt_held = d.alt_held && m.wparam != kKeyAlt;
        break;
    case kMsgMouseMove:
        d.cursor_y = m.event.y;
        break;
    case kMsgKillFocus:
        // Once the focus is gone, Alt's key-up may go to another window; without this line a later
        // Enter would count as Alt+Enter.
        d.alt_held = false;
        // Full screen is kept for the first 2000 ms after a switch: a focus loss at 1999 ms is
        // passed over, one at 2000 ms leaves full screen. A playing movie holds it too.
        if (d.full_screen && !d.movie_playing &&
            rt.platform.now_ms() - d.last_switch_ms >= kFocusGraceMs) {
            leave_full_screen(g);
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

// Example: stored 640 x 400 with an 800 x 600 client in wide mode gives min_h 3 * 600 / 4 = 450
// and so 800 x 450. A stored 0 stays 0 for that side.
StoredScreenSize stored_full_screen_size(const Runtime& rt, int32_t w, int32_t h) {
    int32_t sw = read_runtime_setting(rt, Setting::RegWidth3);
    int32_t sh = read_runtime_setting(rt, Setting::RegHeight3);
    int32_t min_h = read_runtime_setting(rt, Setting::WideMode) != 0 ? 3 * h / 4 : h;
    // Raised first, then limited, so a client wider than 1920 still gets 1920.
    if (sw != 0) {
        sw = std::min(std::max(sw, w), 1920);
    }
    if (sh != 0) {
        sh = std::min(std::max(sh, min_h), 1200);
    }
    return {sw, sh};
}

void hand_over_stored_size(Runtime& rt, int32_t w, int32_t h) {
    StoredScreenSize s = stored_full_screen_size(rt, w, h);
    set_full_screen_size(rt.graphics.display, s.width, s.height);
}

// The hooks keep references to rt, so rt must outlive them and stay in place.
void wire_display(Runtime& rt) {
    Graphics& g = rt.graphics;
    DisplayState& d = g.display;
    d.platform = &rt.platform;
    d.toggle_key = env_int(rt.env, EnvInt::BEXMENU) != 0 ? kToggleKeyBex : kToggleKeyDefault;
    d.hooks.set_topmost = [&rt](int32_t flag) {
        // A negative flag keeps the stored choice and applies it to the window again.
        if (flag >= 0) {
            rt.shell.window.topmost = flag;
        }
        rt.platform.set_topmost(rt.shell.window.topmost != 0);
    };
    d.hooks.enter_full_screen = [&rt] { switch_screen_mode(rt, true); };
    d.hooks.enter_window_mode = [&rt] { switch_screen_mode(rt, false); };
    d.hooks.switched = [&rt](bool full) { rt.shell.full_screen = full; };
    register_window_handler(rt.pump.chain, {display_handler, &rt});
    rt.vm.sched.hooks.after_frame = [&rt](Vm&) {
        menu_reveal_check(rt.graphics, rt.graphics.display.cursor_y);
    };
    wire_movies(rt);
    g.scene.view.resize_window = [&rt](int32_t width, int32_t height) {
        rt.platform.set_client_size(width, height);
        keep_client_height(rt.graphics);
    };
}

void start_display(Runtime& rt) {
    DisplayState& d = rt.graphics.display;
    int32_t w = env_int(rt.env, EnvInt::CLIENT_WIDTH);
    int32_t h = env_int(rt.env, EnvInt::CLIENT_HEIGHT);
    // Without wide mode a stored width counts for nothing if its height is 0: 1280 x 0 is cleared
    // to 0 x 0.
    if (read_runtime_setting(rt, Setting::WideMode) == 0 &&
        read_runtime_setting(rt, Setting::RegHeight3) == 0) {
        write_runtime_setting(rt, Setting::RegWidth3, 0);
        write_runtime_setting(rt, Setting::RegHeight3, 0);
    }
    if (env_int(rt.env, EnvInt::DETECTWIDEMONITOR) != 0) {
        WideInput in;
        in.screen = rt.platform.screen_mode();
        in.default_is_wide = env_int(rt.env, EnvInt::DEFAULTISWIDE) != 0;
        // The fallback of -1 keeps a missing entry apart from a stored 0.
        in.stored_wide = read_named_setting(rt, "FullScWide5", -1);
        in.client_width = w;
        in.client_height = h;
        d.wide_mode = wide_decision(in, rt.platform.display_modes());
        hand_over_stored_size(rt, w, h);
    } else {
        d.wide_mode = 0;
        set_full_screen_size(d, w, h);
    }
    set_display_size(rt.graphics, w, h, debug_mode(rt));
    d.refresh = rt.shell.window.full_screen_freq;
    d.bits = rt.shell.window.full_screen_bits;
    d.fit = rt.shell.window.full_screen_fit != 0;
    d.scale_mode = scale_mode_of(read_named_setting(rt, kScaleModeSetting, 0));
    rt.platform.set_scale_mode(d.scale_mode);
    keep_client_height(rt.graphics);
}

void restore_saved_full_screen(Runtime& rt) {
    if (!game_handles_modes(rt) && read_runtime_setting(rt, Setting::SaveScreenpos) != 0 &&
        rt.shell.window.saved_full_screen != 0) {
        enter_full_screen(rt.graphics);
    }
}

void switch_screen_mode(Runtime& rt, bool full_screen) {
    if (game_handles_modes(rt)) {
        post_request(rt, full_screen ? kRequestFullScreen : kRequestWindowMode);
    } else if (full_screen) {
        enter_full_screen(rt.graphics);
    } else {
        leave_full_screen(rt.graphics);
    }
}

void set_window_scale_mode(Runtime& rt, ScaleMode mode) {
    rt.graphics.display.scale_mode = mode;
    // start_display reads this number back through scale_mode_of at the next start.
    write_named_setting(rt, kScaleModeSetting, static_cast<int32_t>(mode));
    rt.platform.set_scale_mode(mode);
}

void leave_full_screen_at_exit(Runtime& rt) {
    // The switched hook writes rt.shell.full_screen on a change of mode, so the value is kept here
    // and put back for saving.
    bool was_full = rt.shell.full_screen;
    leave_full_screen(rt.graphics);
    rt.shell.full_screen = was_full;
}

} // namespace tovrel
