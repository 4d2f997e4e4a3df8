/*
 * Builds the list of screen modes to choose from and carries out the chosen one. screen_mode_query
 * gathers the env, the monitor, the platform's modes and the current settings;
 * fill_screen_mode_list makes the entries from that query alone, without the runtime;
 * apply_screen_mode stores an entry and sets up the display state from it. Filling and applying
 * both use same_mode to recognise the current settings, the one to preselect an entry, the other
 * to do nothing.
 */
#include "shell/config_screen_modes.h"

#include "graphics/display.h"
#include "graphics/display_modes.h"
#include "shell/display_wiring.h"
#include "shell/runtime_settings.h"

#include <cstdio>

namespace tovrel {
namespace {

constexpr int32_t kLeastBits = 15;

ScreenModeEntry automatic(const char* label, int32_t wide) {
    ScreenModeEntry e;
    e.wide = wide;
    e.label = label;
    return e;
}

ScreenModeEntry display_entry(const DisplayMode& m) {
    // The values follow the member order of ScreenModeEntry: refresh, bits, wide, width, height,
    // label.
    ScreenModeEntry e{m.refresh, m.bits,   display_mode_wide_flag(m.width, m.height),
                      m.width,   m.height, {}};
    char label[64];
    // A refresh rate of 0 is left out of the label, so 1280x720 with 32 bits reads "1280x720
    // 32Bit".
    if (m.refresh != 0) {
        std::snprintf(label, sizeof label, "%dx%d %dBit %dHz", m.width, m.height, m.bits,
                      m.refresh);
    } else {
        std::snprintf(label, sizeof label, "%dx%d %dBit", m.width, m.height, m.bits);
    }
    e.label = label;
    return e;
}

bool qualifies(const ScreenModeQuery& q, const DisplayMode& m) {
    if (m.bits < kLeastBits) {
        return false;
    }
    // Without wide detection a mode must match the client size exactly; with it a larger one will
    // do, so 800x600 qualifies for a 640x480 picture.
    if (!q.detect_wide) {
        return m.width == q.client_width && m.height == q.client_height;
    }
    return m.width >= q.client_width && m.height >= q.min_height;
}

} // namespace

int32_t display_mode_wide_flag(int32_t width, int32_t height) {
    if (height <= 0) {
        return 0;
    }
    // The division drops the remainder: 640x480 gives 133 and the flag 0, 1280x800 gives 160 and
    // the flag 1.
    uint32_t r = 100u * uint32_t(width) / uint32_t(height);
    return r > 135 ? 1 : 0;
}

ScreenModeList fill_screen_mode_list(const ScreenModeQuery& q) {
    ScreenModeList list;
    list.entries.push_back(automatic(q.detect_wide ? "標準(4:3優先)" : "標準", 0));
    if (q.detect_wide && q.monitor_class != 0) {
        list.entries.push_back(automatic("標準(16:10優先)", 1));
        list.entries.push_back(automatic("標準(16:9優先)", 2));
    }
    int32_t first = q.detect_wide ? q.current.wide : 0;
    // Only automatic entries are in the list so far, so this check cannot let a display mode
    // through. With monitor class 0 there is one entry, and wide 1 falls back to 0.
    list.selected = first >= 0 && size_t(first) < list.entries.size() ? first : 0;
    for (const DisplayMode& m : q.modes) {
        // The limit counts the automatic entries too: beside three of them at most 253 display
        // modes fit.
        if (list.entries.size() >= kScreenModeListSize) {
            break;
        }
        if (!qualifies(q, m)) {
            continue;
        }
        list.entries.push_back(display_entry(m));
        // A match replaces the automatic choice made above; among equal modes the last one stays
        // selected.
        if (list.entries.back().same_mode(q.current)) {
            list.selected = int32_t(list.entries.size()) - 1;
        }
    }
    return list;
}

ScreenModeQuery screen_mode_query(const Runtime& rt, bool dialog) {
    const DisplayState& d = rt.graphics.display;
    ScreenModeQuery q;
    q.detect_wide = env_int(rt.env, EnvInt::DETECTWIDEMONITOR) != 0;
    DisplayMode screen = rt.platform.screen_mode();
    q.monitor_class = aspect_class(screen.width, screen.height);
    q.client_width = d.client_width;
    q.client_height = d.client_height;
    bool wide_window = read_runtime_setting(rt, Setting::WideMode) != 0;
    // For a client height of 480 in wide mode the dialog takes modes from 360 lines up, while the
    // page stays at 480.
    q.min_height = dialog && wide_window ? 3 * d.client_height / 4 : d.client_height;
    q.modes = rt.platform.display_modes();
    StoredScreenSize stored = stored_full_screen_size(rt, d.client_width, d.client_height);
    q.current = {rt.shell.window.full_screen_freq,
                 rt.shell.window.full_screen_bits,
                 d.wide_mode,
                 stored.width,
                 stored.height,
                 {}};
    return q;
}

void apply_screen_mode(Runtime& rt, const ScreenModeEntry& e) {
    // The dialog argument only affects min_height, so false serves here, where just the current
    // entry is compared.
    if (e.same_mode(screen_mode_query(rt, false).current)) {
        return;
    }
    Graphics& g = rt.graphics;
    DisplayState& d = g.display;
    // An automatic entry brings zeros for rate, depth and size, and storing them clears what an
    // earlier display mode left there.
    rt.shell.window.full_screen_freq = e.refresh;
    rt.shell.window.full_screen_bits = e.bits;
    write_named_setting(rt, "FullScWide5", e.wide);
    write_runtime_setting(rt, Setting::RegWidth3, e.width);
    write_runtime_setting(rt, Setting::RegHeight3, e.height);
    leave_full_screen(g);
    int32_t w = d.client_width, h = d.client_height;
    // The full-screen size is found again unless the entry names one.
    d.full_width_known = d.full_height_known = false;
    if (env_int(rt.env, EnvInt::DETECTWIDEMONITOR) != 0) {
        d.wide_mode = e.wide;
        hand_over_stored_size(rt, w, h);
    } else {
        d.wide_mode = 0;
        set_full_screen_size(d, w, h);
    }
    set_display_size(g, w, h, debug_mode(rt));
    d.refresh = e.refresh;
    d.bits = e.bits;
    keep_client_height(g);
}

} // namespace tovrel
