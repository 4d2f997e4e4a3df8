// The picture area drawn into a window of any size: where it lies for each
// scale mode, mouse positions mapped back to picture pixels, and the scaler
// that turns changed picture rectangles into window pixels (32-bit
// blue-green-red-x, the renderer's own format).
#pragma once

#include "platform/display_mode.h"
#include "platform/frame_view.h"

#include <cstdint>
#include <vector>

namespace tovrel {

struct PictureLayout {
    int32_t source_width = 0; // the picture area (client size, or FW x FH in full screen)
    int32_t source_height = 0;
    WindowRect target; // where it lies in the window
    ScaleMode mode = ScaleMode::Fit;
};

// The picture area of src_w x src_h in a dst_w x dst_h window, centred.
PictureLayout layout_picture(ScaleMode mode, int32_t src_w, int32_t src_h, int32_t dst_w,
                             int32_t dst_h);
// A window position as a picture position (what scripts see as client
// coordinates); outside the picture the same line goes on.
void window_to_picture(const PictureLayout& layout, int32_t wx, int32_t wy, int32_t& px,
                       int32_t& py);
// The window pixel at the middle of a picture pixel (the way back).
void picture_to_window(const PictureLayout& layout, int32_t px, int32_t py, int32_t& wx,
                       int32_t& wy);
// The window pixels that a changed picture rectangle reaches (the filter
// reads one picture pixel either side), clipped to the target.
WindowRect picture_rect_to_window(const PictureLayout& layout, WindowRect r);

// One row of 24-bit blue-green-red pixels as 32-bit blue-green-red-opaque.
void widen_row(const uint8_t* in, uint32_t* out, int32_t count);

// Large rectangles are split into bands of rows over a few threads.
class WindowScaler {
  public:
    WindowScaler();
    // Prepares the per-column and per-row tables for the layout.
    void prepare(const PictureLayout& layout);
    const PictureLayout& layout() const { return layout_; }
    // Writes window rectangle r (inside the target) from the picture (24-bit
    // blue-green-red rows); out is the rectangle's top-left pixel.
    void scale(const uint8_t* picture, uint32_t picture_stride, uint32_t* out,
               uint32_t out_stride_pixels, WindowRect r);

  private:
    struct Tap {
        int32_t first = 0;   // picture index of the left or upper texel
        int32_t second = 0;  // of the right or lower one
        uint32_t weight = 0; // of the second, 0..256
    };
    struct Scratch {
        std::vector<uint32_t> upper, lower; // horizontally filtered picture rows
        std::vector<uint32_t> wide;         // a picture row at 32 bits
        int32_t upper_row = -1, lower_row = -1;
    };
    static constexpr unsigned kMaxThreads = 8;
    static constexpr int64_t kBandPixels = 256 * 1024; // below this one thread does all

    // Columns x0..x1 of the target from one picture row.
    void horizontal(const uint8_t* row, int32_t x0, int32_t x1, uint32_t* out,
                    std::vector<uint32_t>& wide) const;
    // Target rows y0..y1 (columns x0..x1); out_base is the first row's first pixel.
    void scale_rows(const uint8_t* picture, uint32_t picture_stride, uint32_t* out_base,
                    uint32_t out_stride, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                    Scratch& s) const;

    PictureLayout layout_;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    int threads_;
    std::vector<Scratch> scratch_;
};

} // namespace tovrel
