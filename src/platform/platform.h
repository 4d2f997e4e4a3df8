// What the runtime needs of the host system. One real backend (a window on the
// desktop) and one headless backend implement it; core code sees only this.
#pragma once

#include "platform/instance_lock.h"
#include "platform/platform_events.h"
#include "platform/user_folders.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tovrel {

// The five message boxes of the runtime.
enum class BoxKind { ErrorRetry, Error, Warning, Information, Question };
enum class BoxAnswer { Ok, Cancel, Retry, Yes, No };

const char* box_kind_name(BoxKind kind);
const char* box_answer_name(BoxAnswer answer);

class Platform {
  public:
    virtual ~Platform() = default;

    // Shows a modal box; texts are UTF-8. Returns the button chosen.
    virtual BoxAnswer message_box(BoxKind kind, std::string_view caption,
                                  std::string_view text) = 0;
    virtual void set_clipboard_text(std::string_view utf8) = 0;

    // Milliseconds since an arbitrary start.
    virtual uint64_t now_ms() = 0;
    virtual void sleep_ms(uint32_t ms) = 0;

    // ---- Window, input events and the single-instance lock ----
    // The main window with a UTF-8 title and a client area of width x height.
    virtual bool create_window(std::string_view title, int32_t width, int32_t height) = 0;
    virtual void set_window_title(std::string_view title) = 0;
    // Takes the next pending event; false when none is pending. Never waits.
    virtual bool poll_event(PlatformEvent& event) = 0;
    // One running instance per game: a lock named by the title (UTF-8), held
    // until the process ends. AlreadyRunning when another process holds it.
    InstanceLockResult lock_single_instance(std::string_view title) {
        return instance_lock_.acquire(lock_folder, title);
    }
    // Where the lock files are kept; empty: $XDG_RUNTIME_DIR, else /tmp.
    std::filesystem::path lock_folder;
    // ---- end of window, input events and the single-instance lock ----

    // Ends the process with the program's exit code (-1 is status 255); the
    // exit handlers registered with atexit run.
    [[noreturn]] void exit_process(int code);

  protected:
    // The backend's last work before the process ends.
    virtual void before_exit() {}

  private:
    InstanceLock instance_lock_;
};

} // namespace tovrel
