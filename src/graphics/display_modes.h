// The arithmetic of full screen: screen-shape classes, the wide decision, the
// search for a display mode that holds the picture, and the fit zoom.
#pragma once

#include "platform/display_mode.h"

#include <cstdint>
#include <span>

namespace tovrel {

// 0: 4:3 and 5:4, 1: 16:10, 2: 16:9.
int32_t aspect_class(int32_t width, int32_t height);

struct WideInput {
    DisplayMode screen;
    bool default_is_wide = false; // env DEFAULTISWIDE
    int32_t stored_wide = -1;     // FullScWide5; -1 when never written
    int32_t client_width = 640, client_height = 480;
};

// The wide mode (0, 1 or 2) chosen at start.
int32_t wide_decision(const WideInput& in, std::span<const DisplayMode> modes);

// The smallest mode of the wide mode's preferred shapes that holds W x H;
// W x H itself when none does (and always for wide mode 0).
DisplayMode search_full_screen_mode(std::span<const DisplayMode> modes, int32_t wide_mode,
                                    int32_t width, int32_t height);

struct FullScreenFit {
    int32_t steps = 50; // fiftieths
    int32_t zoom = 1000;
    int32_t offset_x = 0, offset_y = 0; // the fit base offset
};

// Enlarging W x H to fill FW x FH in steps of 1/50.
FullScreenFit full_screen_fit(int32_t fw, int32_t fh, int32_t width, int32_t height);

} // namespace tovrel
