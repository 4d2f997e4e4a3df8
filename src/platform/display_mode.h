// Display modes as the desktop lists them, and how the picture fills the window.
#pragma once

#include <cstdint>

namespace tovrel {

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 32;   // bits per pixel
    int32_t refresh = 0; // Hz, 0 when unknown
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// How the picture area is drawn into a window of another size: fitted keeping
// its shape, at the largest whole multiple, or stretched to every edge. Fit and
// stretch filter with sharp bilinear (whole texels kept, edges blended).
enum class ScaleMode : int32_t { Fit = 0, Integer = 1, Stretch = 2 };

// The settings-file value of a mode and back; an unknown value is Fit.
ScaleMode scale_mode_of(int32_t value);
const char* scale_mode_name(ScaleMode mode);

} // namespace tovrel
