// The platform on a real desktop through SDL2: the window, its events, the
// clock, message boxes and the clipboard. SDL stays inside this folder.
#pragma once

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tovrel {

class ImguiLayer;

class SdlPlatform final : public Platform {
  public:
    // Null with error set when SDL's video cannot be started (no display).
    static std::unique_ptr<SdlPlatform> create(std::string& error);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool create_window(std::string_view title, int32_t width, int32_t height) override;
    void set_window_title(std::string_view title) override;
    bool poll_event(PlatformEvent& event) override;
    bool window_position(int32_t& x, int32_t& y) override;
    void move_window(int32_t x, int32_t y) override;
    DesktopArea desktop_area() override;
    // The window as the desktop has it (UTF-8); empty and 0 x 0 without one.
    std::string window_title() const;
    void client_size(int32_t& width, int32_t& height) const;
    void destroy_window();
    // Moves the pointer to a client position; the desktop reports the move back
    // as an event.
    void warp_mouse(int32_t x, int32_t y);

    // Paints the changed rectangles into the window image and uploads only
    // those to the streaming texture.
    void present(const FrameView& frame) override;
    // The window image the texture is uploaded from (blue-green-red rows).
    const std::vector<uint8_t>& window_image() const { return shadow_; }

    void show_status_bar(std::string_view text) override;
    void set_status_text(std::string_view text) override;
    void show_notice(std::string_view caption, std::string_view text) override;
    void close_notice() override;
    // Whether the window's renderer carries the ImGui layer (the status strip).
    bool has_imgui() const { return imgui_ != nullptr; }

    BoxAnswer message_box(BoxKind kind, std::string_view caption, std::string_view text) override;
    void set_clipboard_text(std::string_view utf8) override;
    uint64_t now_ms() override;
    void sleep_ms(uint32_t ms) override;
    bool open_audio(const AudioFormat& format, AudioPull pull) override {
        return audio_.open(format, std::move(pull));
    }
    void close_audio() override { audio_.close(); }

  protected:
    void before_exit() override;

  private:
    SdlPlatform() = default;
    // Turns one SDL event into none, one or several pending events.
    void translate(const SDL_Event& sdl);
    void clear_to_black();
    // The window image again (after an expose), black before the first frame.
    void show_texture();

    SdlAudio audio_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint8_t> shadow_; // the window image, blue-green-red
    uint32_t shadow_stride_ = 0;
    int32_t window_width_ = 0;
    int32_t window_height_ = 0;
    bool video_started_ = false;
    std::unique_ptr<ImguiLayer> imgui_; // made when first needed
    bool status_bar_ = false;
    std::string status_;
    SDL_Window* notice_window_ = nullptr;
    SDL_Renderer* notice_renderer_ = nullptr;
    std::unique_ptr<ImguiLayer> notice_imgui_;
    // One SDL event can give several (a wheel turn of many steps).
    std::vector<PlatformEvent> pending_;
    size_t next_pending_ = 0;
};

} // namespace tovrel
