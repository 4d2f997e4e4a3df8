// Display modes and full screen on the desktop. Full screen is SDL's desktop
// full screen (the display keeps its mode; Wayland allows no other): the
// picture area is scaled onto the whole screen by the presenter.
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"

#include <SDL2/SDL.h>

namespace tovrel {
namespace {

// Falls back to display 0 without a window or when SDL cannot tell which display holds it.
int display_of(SDL_Window* window) {
    int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

} // namespace

// On an error SDL gives a negative count, the loop is skipped and the current screen mode becomes
// the only entry, so the list is not empty.
std::vector<DisplayMode> SdlPlatform::display_modes() {
    std::vector<DisplayMode> modes;
    int display = display_of(window_);
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0) {
            modes.push_back(
                {m.w, m.h, static_cast<int32_t>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate});
        }
    }
    if (modes.empty()) {
        modes.push_back(screen_mode());
    }
    return modes;
}

DisplayMode SdlPlatform::screen_mode() {
    SDL_DisplayMode m;
    // When SDL cannot report the desktop mode, the base class supplies one.
    if (SDL_GetDesktopDisplayMode(display_of(window_), &m) != 0) {
        return Platform::screen_mode();
    }
    return {m.w, m.h, static_cast<int32_t>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate};
}

// Returns whether the window is in the requested state. Asking for the state it already has
// changes nothing, not even the picture size.
bool SdlPlatform::set_full_screen(bool on, int32_t width, int32_t height) {
    if (!window_ || !presenter_ || on == full_screen_) {
        return window_ != nullptr && on == full_screen_;
    }
    if (on) {
        // Taken before the switch, while SDL still reports the windowed position. The saved size
        // is the picture's alone, without the status strip.
        SDL_GetWindowPosition(window_, &saved_x_, &saved_y_);
        saved_width_ = window_width_;
        saved_height_ = window_height_;
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            // Returns before full_screen_ changes, so a refused switch leaves the object in its
            // windowed state.
            return false;
        }
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        // The strip is added back according to the present status_bar_: a saved height of 480
        // gives 480 + kStatusBarHeight with the bar and 480 without.
        int strip = status_bar_ ? kStatusBarHeight : 0;
        SDL_SetWindowSize(window_, saved_width_, saved_height_ + strip);
        SDL_SetWindowPosition(window_, saved_x_, saved_y_);
    }
    full_screen_ = on;
    presenter_->set_picture_size(width, height);
    layout_output();
    show_texture();
    return true;
}

void SdlPlatform::set_client_size(int32_t width, int32_t height) {
    if (!window_ || !presenter_ || width <= 0 || height <= 0) {
        return;
    }
    // In full screen the size is only noted, for the window to take when full screen ends; the
    // picture on screen stays as it is.
    if (full_screen_) {
        saved_width_ = width;
        saved_height_ = height;
        return;
    }
    presenter_->set_picture_size(width, height);
    // height counts the picture only, so the strip comes on top of it.
    SDL_SetWindowSize(window_, width, height + (status_bar_ ? kStatusBarHeight : 0));
    layout_output();
}

void SdlPlatform::set_scale_mode(ScaleMode mode) {
    if (presenter_) {
        presenter_->set_mode(mode);
        // Shows the picture again so that the new mode does not wait for the next game frame.
        show_texture();
    }
}

void SdlPlatform::set_topmost(bool on) {
    if (window_) {
        SDL_SetWindowAlwaysOnTop(window_, on ? SDL_TRUE : SDL_FALSE);
    }
}

} // namespace tovrel
