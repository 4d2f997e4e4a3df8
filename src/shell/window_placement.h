// Where the main window opens: the saved position, kept on the desktop.
#pragma once

#include <cstdint>

namespace tovrel {

// WinPosX / WinPosY before the first clean exit.
inline constexpr int32_t kNeverPlaced = -9999;

struct DesktopExtent {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct WindowPlacement {
    bool default_position = false; // the desktop chooses
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0; // outer size; 0 x 0: sized later by the display code
    int32_t height = 0;
    bool forget_full_screen = false; // the saved position was off the desktop
};

struct PlacementInput {
    int32_t win_pos_x = kNeverPlaced;
    int32_t win_pos_y = kNeverPlaced;
    int32_t client_width = 640;
    int32_t client_height = 480;
    // What the window's frame (and menu) add to the client area on each side.
    int32_t frame_left = 0;
    int32_t frame_top = 0;
    int32_t frame_right = 0;
    int32_t frame_bottom = 0;
    bool status_bar = false;    // debug mode
    int32_t caption_height = 0; // the status bar takes a caption's height + 5
    bool save_screen_pos = true;
};

WindowPlacement place_window(const PlacementInput& in, const DesktopExtent& desktop);

} // namespace tovrel
