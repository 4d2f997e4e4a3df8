// A composed frame as the window receives it, and the paint rule that turns
// it into window pixels (both backends use the same rule).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrel {

struct WindowRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct FrameView {
    // The page drawn at 1:1: 24-bit blue-green-red rows, top-down; null when
    // nothing is shown (the window is then white).
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t stride = 0;
    int32_t image_x = 0; // window position of the page's top-left
    int32_t image_y = 0;
    // Bordered: black wherever the page does not cover the window. Otherwise
    // light grey under the picture (from grey_top down, grey_width wide).
    bool bordered = false;
    int32_t grey_top = 0;
    int32_t grey_width = 0;
    // A movie frame over the picture (null when none): 24-bit rows of
    // overlay_rect's size, drawn where that rectangle lies in the window.
    const uint8_t* overlay = nullptr;
    uint32_t overlay_stride = 0;
    WindowRect overlay_rect;
    // Window rectangles to repaint.
    const WindowRect* changed = nullptr;
    size_t changed_count = 0;
};

// Paints rectangle r of the window image (24-bit blue-green-red, w x h)
// from the frame; r is clipped to the window.
void paint_frame(const FrameView& frame, uint8_t* window, uint32_t window_stride, int32_t w,
                 int32_t h, WindowRect r);
// Pixels x .. x + width - 1 of window row y, painted into out (width x 3 bytes).
void paint_frame_row(const FrameView& frame, int32_t y, int32_t x, int32_t width, uint8_t* out);
// r clipped to a w x h window; false when nothing is left.
bool clip_window_rect(WindowRect& r, int32_t w, int32_t h);

} // namespace tovrel
