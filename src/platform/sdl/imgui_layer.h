// Dear ImGui over one SDL window and renderer: what the runtime draws in the
// window besides the game picture (the debug status strip, notices), with a
// Japanese face when the system has one.
#pragma once

#include <functional>
#include <memory>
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
    // One line of text on a strip of the window's width from y down to the
    // bottom, drawn over what the renderer holds (before it is presented).
    void draw_strip(const std::string& utf8_text, int y);
    // The text centred in the whole window.
    void draw_centred(const std::string& utf8_text);
    // One frame of whatever contents draws with ImGui, over what the renderer holds.
    void draw_frame(const std::function<void()>& contents);

  private:
    ImguiLayer() = default;
    void begin_frame();
    void end_frame();

    ImGuiContext* context_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace tovrel
