// The mode list of the screen dialogs: the automatic entries and the display
// modes that can hold the picture, the entry of the current settings chosen,
// and carrying out a chosen entry.
#pragma once

#include "platform/display_mode.h"
#include "shell/runtime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

inline constexpr size_t kScreenModeListSize = 256;

struct ScreenModeEntry {
    // All 0 but the wide flag in an automatic entry.
    int32_t refresh = 0;
    int32_t bits = 0;
    int32_t wide = 0; // automatic: 0, 1, 2; a display mode: 1 wider than 4:3
    int32_t width = 0;
    int32_t height = 0;
    std::string label; // UTF-8

    bool same_mode(const ScreenModeEntry& o) const {
        return refresh == o.refresh && bits == o.bits && wide == o.wide && width == o.width &&
               height == o.height;
    }
};

struct ScreenModeQuery {
    bool detect_wide = true; // env DETECTWIDEMONITOR
    int32_t monitor_class = 0;
    int32_t client_width = 640, client_height = 480; // W, H
    int32_t min_height = 480;
    std::vector<DisplayMode> modes;
    // FullScFreq, FullScBits, the wide decision and the stored size.
    ScreenModeEntry current;
};

struct ScreenModeList {
    std::vector<ScreenModeEntry> entries;
    int32_t selected = 0;
};

// 1 when 100 x width / height (unsigned) is above 135.
int32_t display_mode_wide_flag(int32_t width, int32_t height);

ScreenModeList fill_screen_mode_list(const ScreenModeQuery& query);

// The runtime's query; the dialog's minimum height is 3H/4 in wide mode, the
// page's always H.
ScreenModeQuery screen_mode_query(const Runtime& rt, bool dialog);

// Stores the entry and hands it to the display code, back in window mode;
// nothing when it is the current mode.
void apply_screen_mode(Runtime& rt, const ScreenModeEntry& entry);

} // namespace tovrel
