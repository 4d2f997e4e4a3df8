/*
 * Plays the player's part in settings dialogs and logs what they show. Each call of step() first
 * logs the view, as the steps before have left it, and then hands out one scripted step or a slice
 * of a wait. An open flag ties the calls together: the first call after a close starts a new
 * dialog and fetches its steps, and an Ok or Cancel step ends it. The control lines are both the
 * log text and the record that the next view is compared with.
 */
#include "platform/headless/form_dialog_answers.h"

#include <algorithm>

namespace tovrel {

namespace {

// The longest slice of a wait that one call of step() sleeps: a wait of 50 takes three calls, of
// 20, 20 and 10.
constexpr uint32_t kStepMs = 20;

// A newline becomes \n so that it cannot break the log line, and quotes and backslashes get a
// backslash in front. Other bytes pass unchanged, which leaves UTF-8 text intact.
std::string quote_text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* kind_name(FormControlKind kind) {
    switch (kind) {
    case FormControlKind::Slider:
        return "slider";
    case FormControlKind::Check:
        return "check";
    case FormControlKind::Radio:
        return "radio";
    case FormControlKind::Combo:
        return "combo";
    case FormControlKind::Text:
        return "text";
    case FormControlKind::Group:
        return "group";
    case FormControlKind::Link:
        return "link";
    case FormControlKind::Edit:
        return "edit";
    case FormControlKind::Picture:
        return "picture";
    }
    return "?";
}

const char* action_name(FormAction action) {
    // Indexed by the enum's value, so the order here must follow that of FormAction.
    static constexpr const char* kNames[] = {"wait", "set", "edit",   "tab",
                                             "link", "ok",  "cancel", "reset"};
    return kNames[static_cast<int>(action)];
}

} // namespace

// log_view compares these lines as text, so a property left out here can change without being
// logged.
std::string form_control_line(const FormControl& c) {
    std::string line = std::to_string(c.id) + " " + kind_name(c.kind);
    switch (c.kind) {
    case FormControlKind::Slider:
        line += " " + std::to_string(c.value) + " " + quote_text(c.text) + " " + std::to_string(c.min) +
                ".." + std::to_string(c.max);
        break;
    case FormControlKind::Check:
    case FormControlKind::Radio:
        line += " " + std::to_string(c.value) + " " + quote_text(c.text);
        break;
    case FormControlKind::Combo:
        line += " " + std::to_string(c.value) + " " + quote_text(c.text);
        for (const std::string& item : c.items) {
            line += " " + quote_text(item);
        }
        break;
    case FormControlKind::Edit:
        line += " " + quote_text(c.edit) + " " + quote_text(c.text);
        break;
    case FormControlKind::Picture:
        // The pixels are not logged; a new size or revision is what makes the line differ.
        line += " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " revision " +
                std::to_string(c.revision);
        break;
    case FormControlKind::Text:
    case FormControlKind::Group:
    case FormControlKind::Link:
        line += " " + quote_text(c.text);
        break;
    }
    if (!c.enabled) {
        line += " disabled";
    }
    return line;
}

void FormDialogAnswers::log_view(const FormDialogView& view, std::FILE* log) {
    if (view.pages.empty()) {
        return;
    }
    // A page number out of range shows the nearest page: 5 of three pages becomes index 2.
    int32_t page = std::clamp(view.page, 0, int32_t(view.pages.size()) - 1);
    const FormPage& shown = view.pages[size_t(page)];
    std::vector<std::string> lines;
    for (const FormControl& c : shown.controls) {
        lines.push_back(form_control_line(c));
    }
    // With a different number of lines the old ones no longer match by index, so everything is
    // logged again. It also guards the loop below, which reads logged_ only when both sizes are
    // equal.
    bool whole = page != logged_page_ || lines.size() != logged_.size();
    if (whole && !shown.tab.empty()) {
        std::fprintf(log, "form page %d %s\n", page + 1, shown.tab.c_str());
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (whole || lines[i] != logged_[i]) {
            std::fprintf(log, "form control %s\n", lines[i].c_str());
        }
    }
    logged_page_ = page;
    logged_ = std::move(lines);
}

FormDialogStep FormDialogAnswers::step(const FormDialogView& view, std::FILE* log,
                                       const std::function<void(uint32_t)>& sleep) {
    if (!open_) {
        open_ = true;
        steps_.clear();
        next_ = 0;
        waited_ = 0;
        // No page has this index, so the first view is logged whole.
        logged_page_ = -1;
        logged_.clear();
        if (log) {
            std::fprintf(log, "form [%s] %s\n", view.caption.c_str(), view.name.c_str());
        }
        // Only the front answer is looked at. If its name differs it stays queued for a later
        // dialog, and this one, left without steps, is cancelled.
        if (!queued_.empty() && queued_.front().name == view.name) {
            steps_ = std::move(queued_.front().steps);
            queued_.pop_front();
        } else if (!queued_.empty() && log) {
            std::fprintf(log, "form expected %s\n", queued_.front().name.c_str());
        }
    }
    if (log) {
        log_view(view, log);
    }
    // The answer once the steps have run out.
    FormDialogStep step{FormAction::Cancel, 0, 0, {}};
    if (next_ < steps_.size()) {
        step = steps_[next_];
        if (step.action == FormAction::None) {
            // waited_ stays below the step's value while the wait lasts, so the subtraction cannot
            // wrap. next_ moves on only when the wait is complete; until then each call returns an
            // empty step, and the caller can go on between slices.
            uint32_t slice = std::min(kStepMs, uint32_t(step.value) - waited_);
            sleep(slice);
            waited_ += slice;
            if (waited_ < uint32_t(step.value)) {
                return {};
            }
            waited_ = 0;
            ++next_;
            if (log) {
                std::fprintf(log, "form step wait %d\n", step.value);
                std::fflush(log);
            }
            return {};
        }
        ++next_;
    }
    // Steps after a closing one are never used, since the next call clears them as it opens a new
    // dialog.
    bool closes = step.action == FormAction::Ok || step.action == FormAction::Cancel;
    if (closes) {
        open_ = false;
    }
    if (log) {
        std::string line = std::string("form step ") + action_name(step.action);
        if (step.action == FormAction::Set || step.action == FormAction::Link ||
            step.action == FormAction::Edit) {
            line += " " + std::to_string(step.id);
        }
        if (step.action == FormAction::Set) {
            line += " " + std::to_string(step.value);
        } else if (step.action == FormAction::Tab) {
            // Back to the script's count: "tab 2" is stored as 1 and logged as 2.
            line += " " + std::to_string(step.value + 1);
        } else if (step.action == FormAction::Edit) {
            line += " " + quote_text(step.text);
        }
        std::fprintf(log, "%s%s\n", line.c_str(), closes ? " (closes)" : "");
        std::fflush(log);
    }
    return step;
}

} // namespace tovrel
