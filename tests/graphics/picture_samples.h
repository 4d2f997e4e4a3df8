// Pictures made in code: a smooth gradient, a noisy "photo", flat art with a
// few colours and hard edges, and a round transparency mask.
#pragma once

#include "graphics/picture_image.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace tovrel::test {

// Blue rises with x and green with y, each reaching 255 at the last pixel; width 5 gives blue 0,
// 63, 127, 191, 255. A side of one pixel divides by 1 instead of 0. Red wraps past 255 on large
// pictures.
inline PictureImage gradient_picture(int32_t w, int32_t h) {
    PictureImage p = make_picture_image(w, h, false);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            px[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            px[2] = uint8_t((x + y) / 2);
        }
    }
    return p;
}

// A gradient with sensor-like noise: few exact repeats, as in photographs.
inline PictureImage photo_picture(int32_t w, int32_t h, uint32_t seed = 7) {
    PictureImage p = gradient_picture(w, h);
    // The fixed default seed makes the noise the same on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = p.row(y);
        for (int32_t i = 0; i < 3 * w; ++i) {
            // Noise lies between -4 and +4. The clamp has to come before the cast, or 258 would
            // wrap to 2.
            int v = row[i] + int(rng() % 9) - 4;
            row[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    return p;
}

inline PictureImage flat_picture(int32_t w, int32_t h) {
    static constexpr uint8_t colours[4][3] = {
        {200, 40, 40}, {30, 160, 60}, {250, 250, 250}, {20, 20, 90}};
    PictureImage p = make_picture_image(w, h, false);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Tiles are 37 by 23 pixels, and a circle of radius 200 around the top left corner
            // shifts the colour by one. On row 0, x = 199 gives (5 + 1) % 4 = 2 and x = 200 gives
            // 5 % 4 = 1. Pictures smaller than one tile have a single colour.
            int c = ((x / 37) + (y / 23) * 3 + (x * x + y * y < 40000 ? 1 : 0)) % 4;
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = colours[c][0];
            px[1] = colours[c][1];
            px[2] = colours[c][2];
        }
    }
    return p;
}

// 8-bit transparency: 0 inside a circle, 255 far outside, a soft edge between.
inline PictureImage mask_picture(int32_t w, int32_t h) {
    PictureImage p = make_picture_image(w, h, true);
    const int32_t r = (w < h ? w : h) / 3 + 1;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t dx = x - w / 2;
            int32_t dy = y - h / 2;
            int32_t d = dx * dx + dy * dy - r * r;
            // The squared distance past the circle is divided by 8: 2039 gives 254, and 2040 or
            // more gives 255.
            p.row(y)[x] = uint8_t(d <= 0 ? 0 : d >= 255 * 8 ? 255 : d / 8);
        }
    }
    return p;
}

// Compares only visible bytes, so row padding may differ. The size check comes first because it
// keeps the row reads of b in range. Palettes count only for 8-bit pictures.
inline bool same_pixels(const PictureImage& a, const PictureImage& b) {
    if (a.width != b.width || a.height != b.height || a.is8bit != b.is8bit) {
        return false;
    }
    const size_t row_bytes = size_t(a.width) * (a.is8bit ? 1 : 3);
    for (int32_t y = 0; y < a.height; ++y) {
        if (!std::equal(a.row(y), a.row(y) + row_bytes, b.row(y))) {
            return false;
        }
    }
    return !a.is8bit || a.palette == b.palette;
}

} // namespace tovrel::test
