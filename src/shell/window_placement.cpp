/*
 * Turns a saved client position into an outer window rectangle, giving up on one too far sideways
 * but pulling back one too high or too low.
 */
#include "shell/window_placement.h"

namespace tovrel {

WindowPlacement place_window(const PlacementInput& in, const DesktopExtent& desktop) {
    WindowPlacement p;
    if (!in.save_screen_pos) {
        p.default_position = true;
        return p;
    }
    const int32_t w = in.client_width;
    const int32_t h = in.client_height;
    int32_t left = in.win_pos_x - in.frame_left;
    int32_t top = in.win_pos_y - in.frame_top;
    int32_t right = in.win_pos_x + w + in.frame_right;
    int32_t bottom = in.win_pos_y + h + in.frame_bottom;
    // At least a fifth of the client width must stay reachable: for width 640 on a desktop
    // spanning 0 to 1920, left may run from -512 to 1792.
    if (left < desktop.left - 4 * w / 5 || left > desktop.right - w / 5) {
        p.default_position = true;
        p.forget_full_screen = true;
    }
    if (top < desktop.top) {
        bottom += desktop.top - top;
        top = desktop.top;
    }
    if (top >= desktop.bottom - h / 3) {
        // Bottom moves with top, so the height is kept.
        bottom -= top - (desktop.bottom - h / 3);
        top = desktop.bottom - h / 3;
    }
    if (in.status_bar) {
        bottom += in.caption_height + 5;
    }
    p.left = left;
    p.top = top;
    p.width = right - left;
    p.height = bottom - top;
    return p;
}

} // namespace tovrel
