// Dear ImGui over one SDL window and renderer: what the runtime draws in the
// window besides the game picture (the debug status strip, notices), with a
// Japanese face when the system has one.
#pragma once

#include "platform/menu_bar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct ImGuiContext;
union SDL_Event;

namespace tovrel {

class ImguiLayer {
  public:
    // Null when ImGui cannot drive the renderer.
    static std::unique_ptr<ImguiLayer> create(SDL_Window* window, SDL_Renderer* renderer);
    ~ImguiLayer();
    ImguiLayer(const ImguiLayer&) = delete;
    ImguiLayer& operator=(const ImguiLayer&) = delete;

    void process_event(const SDL_Event& event);
    // What the window shows besides the picture, made for this frame: the
    // menu bar at the top when it has menus, and when strip is set one line of
    // text on a strip of the window's width from strip_y down to the bottom.
    // The id of the menu item chosen in this frame, else 0.
    int32_t build_overlay(const MenuBarView& bar, const std::string* strip, int strip_y);
    // Whether the overlay built differs from the one the renderer holds
    // (contents, an open menu, the item under the pointer).
    bool overlay_changed() const { return !drawn_ || *drawn_ != built_; }
    // Draws the overlay built over what the renderer holds (before it is presented).
    void draw_overlay();
    // The renderer no longer holds the overlay: cleared, resized or drawn over.
    void forget_overlay() { drawn_.reset(); }
    // The bar's height in pixels.
    int menu_bar_height() const;
    // As the last frame left them: a menu is open, the pointer is over the
    // bar or a menu.
    bool menu_open() const { return menu_open_; }
    bool wants_pointer() const { return wants_pointer_; }
    // The text centred in the whole window (the overlay is forgotten, as by
    // draw_frame).
    void draw_centred(const std::string& utf8_text);
    // One frame of whatever contents draws with ImGui, over what the renderer holds.
    void draw_frame(const std::function<void()>& contents);

  private:
    ImguiLayer() = default;
    void begin_frame();
    void end_frame();
    int32_t draw_menu_bar(const MenuBarView& bar);

    ImGuiContext* context_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool menu_open_ = false;
    bool wants_pointer_ = false;
    // A digest of the draw lists: of the overlay built, and of the one drawn.
    uint64_t built_ = 0;
    std::optional<uint64_t> drawn_;
};

} // namespace tovrel
