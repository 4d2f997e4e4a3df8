/*
 * Works out shapes, modes and zoom for full screen from plain numbers, keeping no state. Both the
 * wide decision and the mode search sort sizes with aspect_class, so moving its limits changes
 * both. The wide mode picks the shapes that the search tries, and the fit then scales the picture
 * to the size found.
 */
#include "graphics/display_modes.h"

namespace tovrel {
namespace {

// The shapes each wide mode tries, in order; 0 ends a row.
constexpr int32_t kPreferred[3][2] = {{0, 0}, {1, 2}, {2, 1}};

} // namespace

int32_t aspect_class(int32_t width, int32_t height) {
    if (height <= 0) {
        return 2;
    }
    // The ratio is in whole percent: 640x480 gives 133 and class 0, 1280x800 gives 160 and class
    // 1, 1920x1080 gives 177 and class 2.
    uint32_t r = uint32_t(width) * 100u / uint32_t(height);
    if (r <= 135) {
        return 0;
    }
    return r < 175 ? 1 : 2;
}

int32_t wide_decision(const WideInput& in, std::span<const DisplayMode> modes) {
    int32_t screen_class = aspect_class(in.screen.width, in.screen.height);
    // On a screen of class 0 even a stored wide setting is ignored.
    if (screen_class == 0) {
        return 0;
    }
    if (in.default_is_wide) {
        return in.stored_wide >= 0 ? in.stored_wide : screen_class;
    }
    if (in.stored_wide >= 0) {
        return in.stored_wide;
    }
    for (const DisplayMode& m : modes) {
        if (m.bits >= 15 && m.width >= in.client_width &&
            aspect_class(m.width, m.height) == screen_class && m.height == in.client_height) {
            return 1;
        }
    }
    return 0;
}

DisplayMode search_full_screen_mode(std::span<const DisplayMode> modes, int32_t wide_mode,
                                    int32_t width, int32_t height) {
    // The range test also keeps the index inside kPreferred. The second shape is tried only when
    // no mode of the first holds the picture.
    if (wide_mode >= 1 && wide_mode <= 2) {
        for (int32_t shape : kPreferred[wide_mode]) {
            const DisplayMode* best = nullptr;
            for (const DisplayMode& m : modes) {
                if (m.bits > 14 && aspect_class(m.width, m.height) == shape && m.width >= width &&
                    m.height >= height &&
                    (!best || (m.width <= best->width && m.height <= best->height))) {
                    best = &m;
                }
            }
            if (best) {
                return *best;
            }
        }
    }
    return {width, height, 32, 0};
}

FullScreenFit full_screen_fit(int32_t fw, int32_t fh, int32_t width, int32_t height) {
    FullScreenFit f;
    if (width <= 0 || height <= 0) {
        return f;
    }
    // The tighter direction decides. For 640x480 in 960x600, dx is 75 and dy is 62, so steps is
    // 62, zoom 1240 and the offsets 76 and 57.
    int64_t dx = int64_t{fw} * 50 / width, dy = int64_t{fh} * 50 / height;
    f.steps = int32_t(dx < dy ? dx : dy);
    f.zoom = f.steps * 1000 / 50;
    f.offset_x = int32_t((width - int64_t{f.steps} * width * 1000 / 50000) / -2);
    f.offset_y = int32_t((height - int64_t{f.steps} * height * 1000 / 50000) / -2);
    return f;
}

} // namespace tovrel
