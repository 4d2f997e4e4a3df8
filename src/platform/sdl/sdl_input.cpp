// The desktop window's menu bar, pointer, keyboard state and controllers.
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/window_png.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace tovrel {
namespace {

// Frames the bar draws after a pointer event over it, so that ImGui sees the
// press and the release; and its pace while a menu stays open.
constexpr int kOverlayFramesPerEvent = 3;
constexpr uint64_t kOpenMenuFrameMs = 33;

// Sets y only when it returns true; other events leave the caller's value as it was.
bool pointer_event(const SDL_Event& sdl, int32_t& y) {
    switch (sdl.type) {
    case SDL_MOUSEMOTION:
        y = sdl.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        y = sdl.button.y;
        return true;
    case SDL_MOUSEWHEEL:
        y = 0x7FFFFFFF; // where the pointer is: only an open menu takes it
        return true;
    default:
        return false;
    }
}

} // namespace

void SdlPlatform::set_menu_bar(const MenuBarView& bar) {
    if (!window_) {
        return;
    }
    // The layer is made on the first call that finds a window, and tried again on later calls if
    // that failed.
    if (!imgui_) {
        imgui_ = ImguiLayer::create(window_, renderer_);
    }
    // Without a layer the stored bar is empty, and that is what keeps the loop and the height
    // below from reaching a null imgui_.
    menu_bar_ = imgui_ ? bar : MenuBarView{};
    for (const MenuView& menu : menu_bar_.menus) {
        imgui_->want_glyphs(menu.title);
        for (const MenuItemView& item : menu.items) {
            imgui_->want_glyphs(item.text);
        }
    }
    int32_t height = menu_bar_.menus.empty() ? 0 : imgui_->menu_bar_height();
    // The window is refitted only when the bar's height changes, for instance when the first menus
    // appear or the last ones go.
    if (height != bar_height_) {
        bar_height_ = height;
        fit_window_height();
    }
    show_texture();
}

bool SdlPlatform::menu_open() {
    return imgui_ && imgui_->menu_open();
}

bool SdlPlatform::taken_by_menu(const SDL_Event& sdl) {
    if (!imgui_ || !menu_bar_shown()) {
        return false;
    }
    int32_t y = 0;
    if (pointer_event(sdl, y)) {
        // The wheel's huge y fails the bar test, leaving the open menu or wants_pointer() to
        // decide. Motion below the bar with no menu open stays with the game even if the last
        // frame wanted the pointer.
        bool taken = y < bar_height_ || imgui_->menu_open() ||
                     (sdl.type != SDL_MOUSEMOTION && imgui_->wants_pointer());
        // Wider than taken: when the pointer has just left the bar, the motion goes to the game,
        // yet frames are still queued so that the highlight can go out.
        if (taken || imgui_->wants_pointer()) {
            overlay_frames_wanted_ = kOverlayFramesPerEvent;
        }
        return taken;
    }
    // A key let go while a menu is open still reaches the game.
    if (sdl.type == SDL_KEYDOWN) {
        return imgui_->menu_open();
    }
    return false;
}

bool SdlPlatform::overlay_frame_due() {
    if (!imgui_ || menu_bar_.menus.empty()) {
        return false;
    }
    // Asking uses up one queued frame, so this is to be called once per pass of the loop and a
    // true answer acted on.
    if (overlay_frames_wanted_ > 0) {
        --overlay_frames_wanted_;
        return true;
    }
    // With nothing queued, an open menu is still redrawn about 30 times a second.
    return imgui_->menu_open() && SDL_GetTicks64() - last_overlay_ms_ >= kOpenMenuFrameMs;
}

void SdlPlatform::warp_pointer(int32_t x, int32_t y) {
    warp_mouse(x, y);
}

void SdlPlatform::set_cursor_blank(bool blank) {
    cursor_blank_ = blank;
    SDL_ShowCursor(blank ? SDL_DISABLE : SDL_ENABLE);
}

void SdlPlatform::capture_mouse(bool on) {
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SdlPlatform::clip_pointer(bool on) {
    if (window_) {
        SDL_SetWindowMouseGrab(window_, on ? SDL_TRUE : SDL_FALSE);
    }
}

bool SdlPlatform::key_down_now(int32_t vk) {
    // Codes 1, 2 and 4 are the left, right and middle mouse buttons. The global state also covers
    // a button held outside the window.
    if (vk == 1 || vk == 2 || vk == 4) {
        Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
        Uint32 mask = vk == 1 ? SDL_BUTTON_LMASK : vk == 2 ? SDL_BUTTON_RMASK : SDL_BUTTON_MMASK;
        return (buttons & mask) != 0;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Searches from the held keys to the code, not the other way round, so any of several keys
    // that map to the same code counts. The array belongs to SDL and is only as fresh as its last
    // event pump.
    for (int sc = 0; sc < count; ++sc) {
        if (state[sc] &&
            virtual_key_of(sc, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))) == vk) {
            return true;
        }
    }
    return false;
}

bool SdlPlatform::caps_lock_on() {
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

// The toggle itself lives in the X server; SDL only mirrors it. Xlib is
// reached the way SDL reaches it, loaded at run time.
void SdlPlatform::set_caps_lock(bool on) {
    constexpr unsigned kUseCoreKeyboard = 0x0100; // XkbUseCoreKbd
    constexpr unsigned kLockMask = 1u << 1;       // LockMask
    using LockModifiers = int (*)(Display*, unsigned, unsigned, unsigned);
    using Flush = int (*)(Display*);
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version and fails if it is not filled in first.
    SDL_VERSION(&info.version);
    // Under another video driver, such as Wayland, the lock itself is left alone and only SDL's
    // copy below changes.
    if (window_ && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        if (void* xlib = SDL_LoadObject("libX11.so.6")) {
            auto lock = reinterpret_cast<LockModifiers>(SDL_LoadFunction(xlib, "XkbLockModifiers"));
            auto flush = reinterpret_cast<Flush>(SDL_LoadFunction(xlib, "XFlush"));
            if (lock && flush) {
                // The mask picks the one modifier to change and the last argument gives its value:
                // 2 and 2 lock it, 2 and 0 release it, and the other locks stay as they are.
                lock(info.info.x11.display, kUseCoreKeyboard, kLockMask, on ? kLockMask : 0);
                // Xlib buffers requests, so without the flush the change could wait for later
                // traffic.
                flush(info.info.x11.display);
            }
            SDL_UnloadObject(xlib);
        }
    }
    // SDL's copy is set by hand so that caps_lock_on() agrees at once, without waiting for a key
    // event.
    SDL_Keymod mod = SDL_GetModState();
    SDL_SetModState(static_cast<SDL_Keymod>(on ? (mod | KMOD_CAPS) : (mod & ~KMOD_CAPS)));
}

bool SdlPlatform::read_gamepad(int32_t index, GamepadState& state) {
    // Refreshed at index 0 only, so a poll running up from 0 updates once and reads every pad from
    // the same moment. Reading another index alone gives the states of the last update.
    if (gamepads_ && index == 0) {
        SDL_GameControllerUpdate(); // the states of this moment (see create)
    }
    return gamepads_ && gamepads_->read(index, state);
}

void SdlPlatform::translate_controller(const SDL_Event& sdl) {
    if (!gamepads_) {
        return;
    }
    if (sdl.type == SDL_CONTROLLERDEVICEADDED) {
        gamepads_->added(sdl.cdevice.which);
    } else {
        // Everything but an added event lands here, so callers should pass only added and removed
        // events. The same field holds a device index in the first case and an instance id in this
        // one.
        gamepads_->removed(sdl.cdevice.which);
    }
    pending_.push_back(event_of(EventKind::DeviceChange));
}

bool SdlPlatform::write_screenshot(const std::string& path, std::string& error) {
    int width = 0;
    int height = 0;
    if (!presenter_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        error = path + ": no window";
        return false;
    }
    // What a present leaves behind is undefined: the frame is drawn again.
    draw_window();
    // Three bytes a pixel and no row padding, in output pixels rather than window points: 640 by
    // 480 takes 921600 bytes with rows of 1920.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    int read =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_BGR24, pixels.data(), width * 3);
    // Reading has to come before this, as presenting invalidates the back buffer. The redrawn
    // frame is presented even if the read failed.
    SDL_RenderPresent(renderer_);
    if (read != 0) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    std::vector<uint8_t> png = encode_bgr_png(pixels.data(), width, height, uint32_t(width) * 3);
    return write_file_bytes(path, png, error);
}

} // namespace tovrel
