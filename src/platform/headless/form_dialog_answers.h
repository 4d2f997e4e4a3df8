// The settings dialogs without a display: each takes the steps of the next
// "form" line of the dialog script and logs what it shows ("form ..." lines):
// every control when it opens or changes page, afterwards the controls whose
// state a step changed.
#pragma once

#include "platform/form_dialog_view.h"
#include "platform/headless/dialog_script.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tovrel {

// One control as the log shows it, e.g. `1001 slider 1000 "画面効果" 0..5000`.
std::string form_control_line(const FormControl& control);

class FormDialogAnswers {
  public:
    void queue(FormDialogAnswer answer) { queued_.push_back(std::move(answer)); }
    // The player's next step; sleep advances the clock by the milliseconds of
    // a wait step, 20 at a time.
    FormDialogStep step(const FormDialogView& view, std::FILE* log,
                        const std::function<void(uint32_t)>& sleep);

  private:
    void log_view(const FormDialogView& view, std::FILE* log);

    std::deque<FormDialogAnswer> queued_;
    bool open_ = false;
    std::vector<FormDialogStep> steps_;
    size_t next_ = 0;
    uint32_t waited_ = 0; // of the current wait step
    int32_t logged_page_ = -1;
    std::vector<std::string> logged_; // the shown page's control lines
};

} // namespace tovrel
