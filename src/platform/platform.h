// What the runtime needs of the host system. One real backend (a window on the
// desktop) and one headless backend implement it; core code sees only this.
#pragma once

#include <cstdint>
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

    // Ends the process with the program's exit code (-1 is status 255); the
    // exit handlers registered with atexit run.
    [[noreturn]] void exit_process(int code);

  protected:
    // The backend's last work before the process ends.
    virtual void before_exit() {}
};

} // namespace tovrel
