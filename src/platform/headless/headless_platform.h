// The platform without a display: a virtual clock that sleeping advances at
// once, message boxes answered from a list (or the defaults OK, Yes, and Cancel
// for the retry box) and logged, a clipboard kept in memory.
#pragma once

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
};

} // namespace tovrel
