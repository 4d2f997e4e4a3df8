// Hands the window rectangles invalidated since the last call to the
// platform, with the page to draw and where it lies (the paint handler).
#pragma once

#include "graphics/graphics.h"
#include "platform/frame_view.h"

namespace tovrel {

class Platform;

// The frame as the window paints it; rects receives the window rectangles.
FrameView frame_view(Graphics& g, std::vector<WindowRect>& rects);
// Presents the invalidated rectangles, if any, and forgets them.
void show_frame(Graphics& g, Platform& platform);

} // namespace tovrel
