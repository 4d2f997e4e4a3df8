/*
 * Composes window pixels from a frame in layers: page pixels where the page covers the window, a
 * plain colour elsewhere, and the movie overlay last. Everything is clipped first, so the copy
 * loops work on coordinates inside the window. paint_frame does not look at the frame's list of
 * changed rectangles; it paints the one rectangle it is given.
 */
#include "platform/frame_view.h"

#include <algorithm>
#include <cstring>

namespace tovrel {

bool clip_window_rect(WindowRect& r, int32_t w, int32_t h) {
    // Edges are compared in 64 bits because x + width may exceed 32. In a 10 x 10 window, {-5, 0,
    // 20, 10} becomes {0, 0, 10, 10}. When nothing is left, r keeps its old value.
    int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
    int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, w);
    int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, h);
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    r = {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
    return true;
}

namespace {

// r must already be clipped to the window, since the copy below checks it against the overlay
// alone.
void paint_overlay(const FrameView& f, uint8_t* window, uint32_t window_stride, WindowRect r) {
    const WindowRect& o = f.overlay_rect;
    if (!f.overlay) {
        return;
    }
    int64_t x0 = std::max(r.x, o.x),
            x1 = std::min<int64_t>(int64_t{r.x} + r.width, int64_t{o.x} + o.width);
    int64_t y0 = std::max(r.y, o.y),
            y1 = std::min<int64_t>(int64_t{r.y} + r.height, int64_t{o.y} + o.height);
    for (int64_t y = y0; y < y1 && x0 < x1; ++y) {
        std::memcpy(window + size_t(y) * window_stride + size_t(x0) * 3,
                    f.overlay + size_t(y - o.y) * f.overlay_stride + size_t(x0 - o.x) * 3,
                    size_t(x1 - x0) * 3);
    }
}

} // namespace

void paint_frame(const FrameView& f, uint8_t* window, uint32_t window_stride, int32_t w, int32_t h,
                 WindowRect r) {
    if (!clip_window_rect(r, w, h)) {
        return;
    }
    for (int32_t y = r.y; y < r.y + r.height; ++y) {
        uint8_t* out = window + size_t(y) * window_stride;
        int64_t py = int64_t{y} - f.image_y;
        bool row_in = f.pixels && py >= 0 && py < f.height;
        // The step varies: a covered run advances x by its whole length, an uncovered pixel by
        // one.
        for (int32_t x = r.x; x < r.x + r.width;) {
            int64_t px = int64_t{x} - f.image_x;
            if (row_in && px >= 0 && px < f.width) {
                // The covered run of this row in one copy.
                int32_t run = int32_t(std::min<int64_t>(f.width - px, r.x + r.width - x));
                std::memcpy(out + size_t(x) * 3, f.pixels + size_t(py) * f.stride + size_t(px) * 3,
                            size_t(run) * 3);
                x += run;
                continue;
            }
            // Black is the default, which covers bordered frames and also, without a border, the
            // places above grey_top or right of grey_width.
            uint8_t v = 0;
            if (!f.pixels) {
                v = 255;
            } else if (!f.bordered && y >= f.grey_top && x < f.grey_width) {
                v = 192;
            }
            std::memset(out + size_t(x) * 3, v, 3);
            ++x;
        }
    }
    // Painted after the page so that it lies on top, and also when there is no page.
    paint_overlay(f, window, window_stride, r);
}

void paint_frame_row(const FrameView& frame, int32_t y, int32_t x, int32_t width, uint8_t* out) {
    // The same frame seen from a one-row window whose corner is (x, y).
    FrameView row = frame;
    // Every window position in the frame moves by the same amount, grey limits included. With x =
    // 10, a page at image_x 30 moves to 20, so its first pixel lands at index 20 of out.
    row.image_x -= x;
    row.image_y -= y;
    row.grey_top -= y;
    row.grey_width -= x;
    row.overlay_rect.x -= x;
    row.overlay_rect.y -= y;
    paint_frame(row, out, uint32_t(width) * 3, width, 1, {0, 0, width, 1});
}

} // namespace tovrel
