// What the runtime needs of the host system. One real backend (a window on the
// desktop) and one headless backend implement it; core code sees only this.
#pragma once

#include "platform/audio_device.h"
#include "platform/display_mode.h"
#include "platform/form_dialog_view.h"
#include "platform/frame_view.h"
#include "platform/instance_lock.h"
#include "platform/menu_bar.h"
#include "platform/platform_events.h"
#include "platform/slot_dialog_view.h"
#include "platform/user_folders.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

// The five message boxes of the runtime.
enum class BoxKind { ErrorRetry, Error, Warning, Information, Question };
enum class BoxAnswer { Ok, Cancel, Retry, Yes, No };

const char* box_kind_name(BoxKind kind);
const char* box_answer_name(BoxAnswer answer);

// The boxes scripts ask for: any icon with any set of buttons.
enum class BoxIcon { None, Warning, Question, Error };
enum class BoxButtons { Ok, OkCancel, YesNo, RetryCancel };

const char* box_icon_name(BoxIcon icon);
const char* box_buttons_name(BoxButtons buttons);

// A save dialog's wording and what it proposes; texts are UTF-8.
struct SaveDialogRequest {
    std::string title;
    std::string filter_name;       // "TXT Files (*.TXT)"
    std::string filter_pattern;    // "*.txt"
    std::string default_extension; // "txt"
    std::string folder;            // where the dialog opens
    std::string file_name;         // proposed in that folder
    bool open = false;             // an open dialog: an existing file, no proposal
    bool overwrite_prompt = false;
};

struct DesktopArea {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

enum class DialogOutcome { Chosen, Cancelled, Failed };

struct SaveDialogResult {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    std::string path; // UTF-8, set when chosen
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Shows a modal box; texts are UTF-8. Returns the button chosen.
    virtual BoxAnswer message_box(BoxKind kind, std::string_view caption,
                                  std::string_view text) = 0;
    virtual void set_clipboard_text(std::string_view utf8) = 0;

    // Desktop services of the script calls and debug tools; texts are UTF-8.
    // The defaults serve a backend that has nothing better.
    // Falls back on the five boxes above.
    virtual BoxAnswer script_box(BoxIcon icon, BoxButtons buttons, std::string_view caption,
                                 std::string_view text);
    virtual std::string clipboard_text() { return {}; }
    // The modal string dialog; only OK closes it. By default the initial text.
    virtual std::string input_string(std::string_view caption, std::string_view prompt,
                                     std::string_view initial);
    // By default the dialog fails.
    virtual SaveDialogResult save_file_dialog(const SaveDialogRequest& request);
    // One step of the modal slot chooser (about 20 ms): draws the view and
    // gives what the player did. By default the dialog is cancelled.
    virtual SlotDialogStep slot_dialog_step(const SlotDialogView&) {
        return {SlotDialogAction::Cancel, -1};
    }
    // One step of a modal settings dialog (about 20 ms), as the slot chooser's.
    // By default the dialog is cancelled.
    virtual FormDialogStep form_dialog_step(const FormDialogView&) {
        return {FormAction::Cancel, 0, 0, {}};
    }
    // Starts argv[0] (searched in PATH) with these arguments in the folder (the
    // current one when empty), without a shell and without waiting.
    virtual bool start_program(const std::vector<std::string>& argv, const std::string& folder);
    // The same, and its end comes as a ProgramEnded event with its exit
    // status. By default it is started without being watched.
    virtual bool start_watched_program(const std::vector<std::string>& argv,
                                       const std::string& folder) {
        return start_program(argv, folder);
    }
    // Hands the address to the desktop's default handler (xdg-open).
    virtual bool open_url(std::string_view url);
    // Sets the desktop picture from the file (absolute, UTF-8); style 1 tiles
    // it, 2 stretches it, anything else centres it. False where the desktop
    // offers no way or refused.
    virtual bool set_wallpaper(const std::string& path, int32_t style);
    // Whether files dropped on the window are taken.
    virtual void set_drop_accept(bool) {}
    // The desktop folder ($XDG_DESKTOP_DIR, else ~/Desktop) when it exists.
    virtual std::optional<std::string> desktop_folder();

    // Milliseconds since an arbitrary start.
    virtual uint64_t now_ms() = 0;
    virtual void sleep_ms(uint32_t ms) = 0;

    // ---- Window, input events and the single-instance lock ----
    // The main window with a UTF-8 title and a client area of width x height.
    virtual bool create_window(std::string_view title, int32_t width, int32_t height) = 0;
    virtual void set_window_title(std::string_view title) = 0;
    // The window's outer top-left on the desktop; false while there is none.
    virtual bool window_position(int32_t& x, int32_t& y) {
        (void)x;
        (void)y;
        return false;
    }
    virtual void move_window(int32_t x, int32_t y) {
        (void)x;
        (void)y;
    }
    // The union of every screen; one 1920 x 1080 screen when there are none.
    virtual DesktopArea desktop_area() { return {0, 0, 1920, 1080}; }
    // Takes the next pending event; false when none is pending. Never waits.
    virtual bool poll_event(PlatformEvent& event) = 0;
    // Blocks until an event is pending or ms have passed; true when one is
    // pending. A backend without events just sleeps.
    virtual bool wait_for_event(uint32_t ms) {
        sleep_ms(ms);
        return false;
    }
    // One running instance per game: a lock named by the title (UTF-8), held
    // until the process ends. AlreadyRunning when another process holds it.
    InstanceLockResult lock_single_instance(std::string_view title) {
        return instance_lock_.acquire(lock_folder, title);
    }
    // Where the lock files are kept; empty: $XDG_RUNTIME_DIR, else /tmp.
    std::filesystem::path lock_folder;
    // ---- end of window, input events and the single-instance lock ----

    // ---- Menu bar, pointer, keys and game controllers ----
    // The menu bar above the picture; the window grows by its height and the
    // picture keeps the client size. An empty bar removes it.
    virtual void set_menu_bar(const MenuBarView& bar) { (void)bar; }
    // While a menu of the bar is open the game sees no pointer or keys.
    virtual bool menu_open() { return false; }
    // Moves the pointer to a client position.
    virtual void warp_pointer(int32_t x, int32_t y) {
        (void)x;
        (void)y;
    }
    // The blank cursor over the window, or the standard arrow.
    virtual void set_cursor_blank(bool blank) { (void)blank; }
    // Keeps the pointer's events while a button is held outside the window.
    virtual void capture_mouse(bool on) { (void)on; }
    // Confines the pointer to the window.
    virtual void clip_pointer(bool on) { (void)on; }
    // Whether the key (virtual-key code; 1, 2 and 4 the mouse buttons) is down
    // right now, whatever the events said.
    virtual bool key_down_now(int32_t vk) {
        (void)vk;
        return false;
    }
    // The keyboard's Caps Lock toggle, and switching it.
    virtual bool caps_lock_on() { return false; }
    virtual void set_caps_lock(bool on) { (void)on; }
    // The controller in the order they were connected (0 first); false when
    // there is none.
    virtual bool read_gamepad(int32_t index, GamepadState& state) {
        (void)index;
        (void)state;
        return false;
    }
    // ---- end of menu bar, pointer, keys and game controllers ----

    // ---- Frame presentation ----
    // Repaints the frame's changed rectangles of the window; a backend
    // without a window ignores it.
    virtual void present(const FrameView&) {}
    // Writes what the window shows as a PNG file; false (with error set) when
    // the backend keeps no window image.
    virtual bool write_screenshot(const std::string& path, std::string& error) {
        error = path + ": this display keeps no window image";
        return false;
    }
    // ---- end of frame presentation ----

    // ---- Display modes and full screen ----
    // The modes of the screen the window is on, and the screen's own size.
    virtual std::vector<DisplayMode> display_modes() { return {screen_mode()}; }
    virtual DisplayMode screen_mode();
    // On: desktop full screen, the picture area becomes width x height, shown
    // centred and scaled on the whole screen. Off: the window comes back at its
    // size and place. False when the desktop refused (nothing changed).
    virtual bool set_full_screen(bool on, int32_t width, int32_t height) {
        (void)on;
        (void)width;
        (void)height;
        return false;
    }
    // The picture area of the window (its client size in window mode).
    virtual void set_client_size(int32_t width, int32_t height) {
        (void)width;
        (void)height;
    }
    // How the picture area fills a window of another size.
    virtual void set_scale_mode(ScaleMode) {}
    // Full screen: the menu bar shows over the top of the picture.
    virtual void set_menu_revealed(bool) {}
    virtual void set_topmost(bool) {}
    // ---- end of display modes and full screen ----

    // ---- Audio ----
    // Opens the output at the format; the device calls pull on its own thread
    // until close_audio. False when the format or the device is refused.
    virtual bool open_audio(const AudioFormat& format, AudioPull pull) {
        (void)format;
        (void)pull;
        return false;
    }
    virtual void close_audio() {}
    // The audio streaming thread's clock and sleep. A backend whose clock only
    // moves when slept on steps that thread along with its own sleeps; it is
    // told when the thread starts and when the thread must no longer wait.
    virtual uint64_t audio_thread_now_ms() { return now_ms(); }
    virtual void audio_thread_sleep_ms(uint32_t ms) { sleep_ms(ms); }
    virtual void audio_thread_begin() {}
    virtual void audio_thread_release() {}
    // Whether the thread may block, with no sleep of fixed length, while it has
    // nothing to stream; not on a backend whose clock its sleeps step along.
    virtual bool audio_thread_may_block() { return true; }
    // ---- end of audio ----

    // ---- Debug aids of the window ----
    // A strip under the picture that shows one line of text (UTF-8); the
    // window grows by its height.
    virtual void show_status_bar(std::string_view text) { (void)text; }
    virtual void set_status_text(std::string_view text) { (void)text; }
    // A small captioned notice shown while start-up reads the game's folders,
    // before the main window exists; nothing answers it.
    virtual void show_notice(std::string_view caption, std::string_view text) {
        (void)caption;
        (void)text;
    }
    virtual void close_notice() {}
    // ---- end of debug aids of the window ----

    // Ends the process with the program's exit code (-1 is status 255); the
    // exit handlers registered with atexit run.
    [[noreturn]] void exit_process(int code);
    // The runtime's last work before the process ends (its settings reach
    // their file), whichever way it ends.
    std::function<void()> at_exit;

  protected:
    // The backend's last work before the process ends.
    virtual void before_exit() {}

  private:
    InstanceLock instance_lock_;
};

} // namespace tovrel
