// The platform on a real desktop through SDL2: the window, its events, the
// clock, message boxes and the clipboard. SDL stays inside this folder.
#pragma once

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tovrel {

class ImguiLayer;
class SdlPresenter;

// The debug status strip under the picture, about a caption's height.
inline constexpr int32_t kStatusBarHeight = 24;
class SdlGamepads;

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
    // SDL_WaitEventTimeout: the desktop's events wake it at once.
    bool wait_for_event(uint32_t ms) override;
    bool window_position(int32_t& x, int32_t& y) override;
    void move_window(int32_t x, int32_t y) override;
    DesktopArea desktop_area() override;
    // The window as the desktop has it (UTF-8); empty and 0 x 0 without one.
    std::string window_title() const;
    void client_size(int32_t& width, int32_t& height) const;
    void destroy_window();
    // Moves the pointer to a picture position (a client position as scripts
    // see it); the desktop reports the move back as an event.
    void warp_mouse(int32_t x, int32_t y);

    // Paints the changed rectangles into the picture image and uploads only
    // the rows that changed; a frame that changed nothing is not presented.
    void present(const FrameView& frame) override;
    // The picture image the texture is made from (blue-green-red rows).
    const std::vector<uint8_t>& window_image() const;

    // Display modes and full screen (sdl_display.cpp).
    std::vector<DisplayMode> display_modes() override;
    DisplayMode screen_mode() override;
    bool set_full_screen(bool on, int32_t width, int32_t height) override;
    void set_client_size(int32_t width, int32_t height) override;
    void set_scale_mode(ScaleMode mode) override;
    void set_menu_revealed(bool revealed) override {
        if (revealed != menu_revealed_) {
            menu_revealed_ = revealed;
            show_texture();
        }
    }
    void set_topmost(bool on) override;
    // Whether the full-screen menu bar is to be shown over the picture.
    bool menu_revealed() const { return menu_revealed_; }
    // The menu bar: above the picture in a window; over it in full screen, and
    // there only while revealed.
    bool menu_bar_shown() const {
        return !menu_bar_.menus.empty() && (!full_screen_ || menu_revealed_);
    }
    // A window position (SDL's points) as a picture position.
    void to_picture(int32_t x, int32_t y, int32_t& px, int32_t& py) const;

    // The menu bar, keys, pointer and controllers (sdl_input.cpp).
    void set_menu_bar(const MenuBarView& bar) override;
    bool menu_open() override;
    void warp_pointer(int32_t x, int32_t y) override;
    void set_cursor_blank(bool blank) override;
    void capture_mouse(bool on) override;
    void clip_pointer(bool on) override;
    bool key_down_now(int32_t vk) override;
    bool caps_lock_on() override;
    void set_caps_lock(bool on) override;
    bool read_gamepad(int32_t index, GamepadState& state) override;
    // The whole window as shown, menu bar and strip included, as a PNG.
    bool write_screenshot(const std::string& path, std::string& error) override;
    int32_t menu_bar_height() const { return bar_height_; }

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
    // The slot chooser as a modal ImGui window over the picture (slot_dialog_sdl.cpp).
    SlotDialogStep slot_dialog_step(const SlotDialogView& view) override;
    // A settings dialog as a modal ImGui window over the picture (form_dialog_sdl.cpp).
    FormDialogStep form_dialog_step(const FormDialogView& view) override;
    // A modal ImGui window: the folder, the files of the filter, a name (file_dialog_sdl.cpp).
    SaveDialogResult save_file_dialog(const SaveDialogRequest& request) override;
    // A child process whose end the event poll reports.
    bool start_watched_program(const std::vector<std::string>& argv,
                               const std::string& folder) override;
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
    // Mouse and key events the menu bar takes; false for those the game gets.
    bool taken_by_menu(const SDL_Event& sdl);
    void translate_controller(const SDL_Event& sdl);
    // The window's height: picture, menu bar and status strip.
    void fit_window_height();
    // While the pointer is over the bar or a menu is open the bar needs frames
    // of its own to answer.
    bool overlay_frame_due();
    void clear_to_black();
    // The window image again (after an expose), black before the first frame.
    void show_texture();
    // The renderer's pixels under the status strip go to the picture.
    void layout_output();
    // The picture and what lies over it into the renderer, not yet presented.
    void draw_window();
    // The factor the open dialog is drawn at: the window enlarged over the
    // picture, less when the dialog would not fit.
    float dialog_scale() const;
    // The ImGui layer for a dialog; false when there can be none.
    bool dialog_layer();
    // The picture, the bar and strip and over them a dialog, presented.
    void draw_dialog(float scale, const std::function<void()>& contents);
    // The dialog drawn by the last step is gone: the window without it.
    void dialog_closed();
    // Whether the open dialog needs a new frame: its first, input came, what
    // it shows changed (its signature) or something is held.
    bool dialog_frame_due(size_t signature);
    void destroy_form_pictures();
    // The texture of a picture control, made again when its pixels change.
    SDL_Texture* form_picture(const FormControl& control);

    SdlAudio audio_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPresenter> presenter_;
    // The picture area in window points (the window without the strip).
    int32_t window_width_ = 0;
    int32_t window_height_ = 0;
    bool full_screen_ = false;
    int32_t saved_x_ = 0, saved_y_ = 0, saved_width_ = 0, saved_height_ = 0;
    bool menu_revealed_ = false;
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
    // Started programs whose end becomes an event.
    std::vector<int> watched_;
    SDL_Texture* slot_preview_ = nullptr; // the slot chooser's thumbnail
    const uint8_t* slot_preview_of_ = nullptr;
    float slot_scale_ = 0; // the slot chooser's scale in its last frame
    // While a dialog's last frame is what the window shows, screenshots and
    // exposes draw it again.
    bool dialog_shown_ = false;
    struct FormPicture {
        int32_t id = 0;
        const uint8_t* pixels = nullptr;
        uint32_t revision = 0;
        SDL_Texture* texture = nullptr;
    };
    std::vector<FormPicture> form_pictures_;
    size_t dialog_signature_ = 0;
    int dialog_frames_wanted_ = 0;
    bool form_list_open_ = false; // a combo's list lay over the dialog in the last frame
    // The dialog's own size at scale 1, as the last frame measured it.
    float dialog_width_ = 0, dialog_height_ = 0;
    bool cursor_blank_ = false;
    MenuBarView menu_bar_;
    int32_t bar_height_ = 0;
    int overlay_frames_wanted_ = 0;
    uint64_t last_overlay_ms_ = 0;
    std::unique_ptr<SdlGamepads> gamepads_;
};

} // namespace tovrel
