// The platform without a display: a virtual clock that sleeping advances at
// once, input from a timed script delivered as the clock passes each time,
// message boxes answered from a list (or the defaults OK, Yes, and Cancel for
// the retry box) and logged, a clipboard kept in memory.
#pragma once

#include "platform/headless/input_script.h"
#include "platform/platform.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace tovrel {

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
    // ---- end of window, input events and the single-instance lock ----

    BoxAnswer message_box(BoxKind kind, std::string_view caption, std::string_view text) override;
    void set_clipboard_text(std::string_view utf8) override { clipboard_ = utf8; }
    uint64_t now_ms() override { return clock_ms_; }
    void sleep_ms(uint32_t ms) override { clock_ms_ += ms; }

  private:
    std::FILE* log_;
    std::deque<BoxAnswer> answers_;
    std::vector<BoxRecord> boxes_;
    std::string clipboard_;
    uint64_t clock_ms_ = 0;
    std::string title_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<TimedEvent> events_; // by time
    size_t next_event_ = 0;
};

} // namespace tovrel
