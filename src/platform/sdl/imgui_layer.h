// Dear ImGui over one SDL window and renderer: what the runtime draws in the
// window besides the game picture (the menu bar, the debug status strip,
// notices, dialogs), with a Japanese face when the system has one.
#pragma once

#include "platform/menu_bar.h"

#include <cstdint>
#include <functional>
#include <imgui.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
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
    // One frame of a modal dialog: the bar (which the dialog keeps from
    // answering) and the strip as draw_overlay draws them, then contents with
    // the dialog face and sizes at scale, steered by keyboard and pad too.
    void draw_dialog_frame(const MenuBarView& bar, const std::string* strip, int strip_y,
                           float scale, const std::function<void()>& contents);
    // The last frame's drawing again, over what the renderer holds.
    void redraw_last_frame();
    // Events came in since the last frame began.
    bool input_since_frame() const { return events_since_frame_ > 0; }
    // Something held or edited that wants frames without new events (a key or
    // button held down, a drag, a text cursor).
    bool busy() const;

    // Characters the coming frames show: those the faces lack are added
    // before the next frame.
    void want_glyphs(std::string_view utf8);
    // Whether the faces of the bar and of the dialogs hold a glyph for the
    // character (after a frame has built them).
    bool has_glyph(uint32_t code) const;

  private:
    ImguiLayer() = default;
    void begin_frame();
    void end_frame();
    void tab_as_move();
    int32_t draw_menu_bar(const MenuBarView& bar);
    void draw_strip(const std::string& strip, int strip_y);
    // The faces at the dialog scale with every wanted glyph (imgui_faces.cpp).
    void build_faces();
    void set_dialog_scale(float scale);

    ImGuiContext* context_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool menu_open_ = false;
    bool wants_pointer_ = false;
    // A digest of the draw lists: of the overlay built, and of the one drawn.
    uint64_t built_ = 0;
    std::optional<uint64_t> drawn_;
    int events_since_frame_ = 0;
    bool frame_drawn_ = false;

    std::string face_path_; // empty: ImGui's own face
    ImVector<ImWchar> base_ranges_;
    ImVector<ImWchar> dialog_ranges_;
    std::vector<ImWchar> extra_glyphs_;
    // The characters of the dialog face's ranges.
    std::vector<bool> in_ranges_ = std::vector<bool>(0x10000, false);
    bool faces_stale_ = false;
    ImFont* base_font_ = nullptr;
    ImFont* dialog_font_ = nullptr;
    float dialog_scale_ = 1.0f;
    float pixel_ratio_ = 1.0f; // the renderer's pixels per window point
    ImGuiStyle base_style_;
    ImGuiStyle dialog_style_;
};

} // namespace tovrel
