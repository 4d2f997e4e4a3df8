// The platform without a display: a virtual clock that sleeping advances at
// once, input from a timed script delivered as the clock passes each time,
// message boxes answered from a list (or the defaults OK, Yes, and Cancel for
// the retry box) and logged, a clipboard kept in memory.
#pragma once

#include "platform/headless/form_dialog_answers.h"
#include "platform/headless/input_script.h"
#include "platform/headless/virtual_audio.h"
#include "platform/platform.h"

#include <array>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tovrel {

// The screen's modes without a display: 4:3, 5:4, 16:10 and 16:9 sizes.
inline constexpr DisplayMode kHeadlessModes[] = {
    {640, 480, 32, 60},   {800, 600, 32, 60},   {1024, 768, 32, 60}, {1280, 720, 32, 60},
    {1280, 800, 32, 60},  {1280, 1024, 32, 60}, {1366, 768, 32, 60}, {1440, 900, 32, 60},
    {1680, 1050, 32, 60}, {1920, 1080, 32, 60},
};

class HeadlessPlatform final : public Platform {
  public:
    struct BoxRecord {
        BoxKind kind;
        std::string caption;
        std::string text;
        BoxAnswer answer;
    };

    // Boxes are logged one line each to log (none when null).
    explicit HeadlessPlatform(std::FILE* log = stderr) : log_(log) {}

    // Each box takes the next queued answer; one that is not among its buttons
    // gives the default.
    void queue_answer(BoxAnswer answer) { answers_.push_back(answer); }
    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    const std::string& clipboard() const { return clipboard_; }

    // ---- Window, input events and the single-instance lock ----
    // Adds the script's events to those still pending; "" or the parse error.
    std::string load_input_script(std::string_view text);
    void queue_event(uint64_t at_ms, PlatformEvent event);
    // Adds the answers to the queue; "" or the parse error.
    std::string load_answers(std::string_view text);
    const std::string& window_title() const { return title_; }
    int32_t window_width() const { return width_; }
    int32_t window_height() const { return height_; }
    size_t pending_events() const { return events_.size() - next_event_; }

    bool create_window(std::string_view title, int32_t width, int32_t height) override;
    void set_window_title(std::string_view title) override { title_ = title; }
    bool poll_event(PlatformEvent& event) override;
    // The clock moves on to the next scripted event or by ms, whichever is first.
    bool wait_for_event(uint32_t ms) override;
    bool window_position(int32_t& x, int32_t& y) override;
    void move_window(int32_t x, int32_t y) override {
        x_ = x;
        y_ = y;
    }
    // ---- end of window, input events and the single-instance lock ----

    // ---- Menu bar, keys and controllers ----
    // The bar as last set; keys held, Caps Lock and the controllers follow the
    // delivered script events (a pad line connects its controller).
    const MenuBarView& menu_bar() const { return menu_bar_; }
    void set_menu_bar(const MenuBarView& bar) override;
    bool key_down_now(int32_t vk) override {
        return vk > 0 && vk < int32_t(keys_down_.size()) && keys_down_[size_t(vk)];
    }
    bool caps_lock_on() override { return caps_lock_; }
    void set_caps_lock(bool on) override { caps_lock_ = on; }
    bool read_gamepad(int32_t index, GamepadState& state) override;
    // ---- end of menu bar, keys and controllers ----

    // ---- Frame presentation ----
    // The window keeps what a player would see: every presented frame is
    // painted into it.
    void present(const FrameView& frame) override;
    // 24-bit blue-green-red rows of the window, width x 3 bytes each.
    const std::vector<uint8_t>& window_image() const { return window_image_; }
    size_t frames_presented() const { return frames_presented_; }
    // The window image as a PNG file; false with error set otherwise.
    bool write_window_png(const std::string& path, std::string& error) const;
    bool write_screenshot(const std::string& path, std::string& error) override {
        return write_window_png(path, error);
    }
    // ---- end of frame presentation ----

    // ---- Display modes and full screen ----
    // One 1920 x 1080 screen with the fixed list of kHeadlessModes; full screen
    // makes the window image the full-screen picture area, leaving gives the
    // window its size and place back. Each switch is logged ("display full
    // screen 1280 x 720", "display window 640 x 480").
    std::vector<DisplayMode> display_modes() override;
    DisplayMode screen_mode() override { return {1920, 1080, 32, 60}; }
    bool set_full_screen(bool on, int32_t width, int32_t height) override;
    void set_client_size(int32_t width, int32_t height) override;
    bool full_screen() const { return full_screen_; }
    // ---- end of display modes and full screen ----

    // The status strip and the notice are logged ("status TEXT", "notice
    // [CAPTION] TEXT", "notice closed"); the window image stays the picture.
    void show_status_bar(std::string_view text) override;
    void set_status_text(std::string_view text) override;
    void show_notice(std::string_view caption, std::string_view text) override;
    void close_notice() override;
    const std::string& status_text() const { return status_; }
    bool status_bar_shown() const { return status_bar_; }

    BoxAnswer message_box(BoxKind kind, std::string_view caption, std::string_view text) override;
    // Kept, and logged as "clipboard TEXT" with line ends written as \n.
    void set_clipboard_text(std::string_view utf8) override;

    // Desktop services: dialogs answered from their own lists (an empty list
    // gives the initial text and a cancelled save dialog); programs, addresses
    // and the drop switch are recorded, never started (a watched program's end
    // is the input script's "program-exit" line).
    struct ScriptBoxRecord {
        BoxIcon icon;
        BoxButtons buttons;
        std::string caption;
        std::string text;
        BoxAnswer answer;
    };
    struct ProgramRecord {
        std::vector<std::string> argv;
        std::string folder;
    };
    void queue_input(std::string text) { inputs_.push_back(std::move(text)); }
    void queue_save_dialog(SaveDialogResult r) { save_answers_.push_back(std::move(r)); }
    void set_desktop(std::optional<std::string> folder) { desktop_ = std::move(folder); }
    const std::vector<ScriptBoxRecord>& script_boxes() const { return script_boxes_; }
    const std::vector<SaveDialogRequest>& save_dialogs() const { return save_dialogs_; }
    const std::vector<ProgramRecord>& programs() const { return programs_; }
    const std::vector<std::string>& urls() const { return urls_; }
    bool drop_accepted() const { return drop_accept_; }

    BoxAnswer script_box(BoxIcon icon, BoxButtons buttons, std::string_view caption,
                         std::string_view text) override;
    std::string clipboard_text() override { return clipboard_; }
    std::string input_string(std::string_view caption, std::string_view prompt,
                             std::string_view initial) override;
    SaveDialogResult save_file_dialog(const SaveDialogRequest& request) override;
    // The slot chooser takes its steps from the dialog script and logs what it
    // shows ("dialog ..." lines); without a script it is cancelled.
    SlotDialogStep slot_dialog_step(const SlotDialogView& view) override;
    // The settings dialogs take their steps from the script's "form" lines and
    // log what they show ("form ..." lines); without one they are cancelled.
    FormDialogStep form_dialog_step(const FormDialogView& view) override {
        return form_answers_.step(view, log_, [this](uint32_t ms) { sleep_ms(ms); });
    }
    // Adds the dialogs of a dialog script; "" or the parse error.
    std::string load_dialog_script(std::string_view text);
    bool start_program(const std::vector<std::string>& argv, const std::string& folder) override {
        programs_.push_back({argv, folder});
        return true;
    }
    bool open_url(std::string_view url) override {
        urls_.emplace_back(url);
        return true;
    }
    struct WallpaperRecord {
        std::string path;
        int32_t style;
    };
    const std::vector<WallpaperRecord>& wallpapers() const { return wallpapers_; }
    // Recorded and logged as "wallpaper PATH style N", never applied.
    bool set_wallpaper(const std::string& path, int32_t style) override;
    void set_drop_accept(bool accept) override { drop_accept_ = accept; }
    std::optional<std::string> desktop_folder() override { return desktop_; }
    uint64_t now_ms() override { return clock_ms_; }
    void sleep_ms(uint32_t ms) override {
        audio_.advance_to(clock_ms_ + ms);
        clock_ms_ += ms;
    }

    // ---- Audio on the virtual clock ----
    bool open_audio(const AudioFormat& format, AudioPull pull) override {
        return audio_.open(format, std::move(pull));
    }
    void close_audio() override { audio_.close(); }
    uint64_t audio_thread_now_ms() override { return audio_.thread_now(); }
    void audio_thread_sleep_ms(uint32_t ms) override { audio_.thread_sleep(ms); }
    void audio_thread_begin() override { audio_.thread_begin(); }
    void audio_thread_release() override { audio_.thread_release(); }
    bool audio_thread_may_block() override { return false; }
    VirtualAudio& audio() { return audio_; }
    const VirtualAudio& audio() const { return audio_; }
    // ---- end of audio on the virtual clock ----

  protected:
    void before_exit() override { audio_.finish_capture(); }

  private:
    static constexpr int32_t kVkAlt = 18;
    static constexpr int32_t kVkCapsLock = 20;
    void queue_timed(TimedEvent timed);
    void note_delivered(PlatformEvent& event, const PadControl& pad);

    VirtualAudio audio_;
    std::FILE* log_;
    MenuBarView menu_bar_;
    std::array<bool, 256> keys_down_{};
    bool caps_lock_ = false;
    std::array<GamepadState, 4> pads_{};
    std::array<bool, 4> connected_{};
    std::deque<BoxAnswer> answers_;
    std::vector<BoxRecord> boxes_;
    std::string clipboard_;
    uint64_t clock_ms_ = 0;
    std::string title_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    std::vector<TimedEvent> events_; // by time
    size_t next_event_ = 0;
    std::deque<std::string> inputs_;
    std::deque<SaveDialogResult> save_answers_;
    std::deque<std::vector<SlotDialogStep>> slot_dialogs_;
    std::vector<SlotDialogStep> slot_steps_; // of the open slot chooser
    size_t next_slot_step_ = 0;
    bool slot_dialog_open_ = false;
    FormDialogAnswers form_answers_;
    int32_t logged_tab_ = -1;
    std::optional<std::string> desktop_;
    std::vector<ScriptBoxRecord> script_boxes_;
    std::vector<SaveDialogRequest> save_dialogs_;
    std::vector<ProgramRecord> programs_;
    std::vector<std::string> urls_;
    std::vector<WallpaperRecord> wallpapers_;
    bool status_bar_ = false;
    std::string status_;
    bool drop_accept_ = false;
    bool full_screen_ = false;
    int32_t saved_width_ = 0, saved_height_ = 0, saved_x_ = 0, saved_y_ = 0;
    void resize_image(int32_t width, int32_t height);
    std::vector<uint8_t> window_image_;
    uint32_t window_stride_ = 0;
    size_t frames_presented_ = 0;
};

} // namespace tovrel
