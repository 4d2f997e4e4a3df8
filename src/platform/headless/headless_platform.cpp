/*
 * Stands in for a desktop with state kept in memory, so that a run depends on scripts and a
 * virtual clock. Loaders and queue methods fill the event and answer queues; the dialog and box
 * methods take from them, falling back on a default when a queue is empty. Waiting moves the
 * clock, and poll_event() then hands out the events that are due, updating keys and controllers as
 * it does so. Presented frames are painted into an image that can be written as a PNG. Much of
 * what happens is also logged, and the log is flushed after each entry so that it is up to date if
 * the run stops.
 */
#include "platform/headless/headless_platform.h"

#include "platform/headless/dialog_script.h"
#include "platform/window_png.h"

#include <algorithm>

namespace tovrel {
namespace {

// The largest window side kept; a script asking for more gets this.
constexpr int32_t kMaxHeadlessSide = 8192;

// Each default must be one that offers() accepts for the same kind. Retry is given only when it
// has been queued.
BoxAnswer default_answer(BoxKind kind) {
    switch (kind) {
    case BoxKind::ErrorRetry:
        return BoxAnswer::Cancel;
    case BoxKind::Question:
        return BoxAnswer::Yes;
    default:
        return BoxAnswer::Ok;
    }
}

bool offers(BoxKind kind, BoxAnswer answer) {
    switch (kind) {
    case BoxKind::ErrorRetry:
        return answer == BoxAnswer::Retry || answer == BoxAnswer::Cancel;
    case BoxKind::Question:
        return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
    default:
        return answer == BoxAnswer::Ok;
    }
}

BoxAnswer default_answer(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok:
    case BoxButtons::OkCancel:
        return BoxAnswer::Ok;
    case BoxButtons::YesNo:
        return BoxAnswer::Yes;
    case BoxButtons::RetryCancel:
        return BoxAnswer::Cancel;
    }
    return BoxAnswer::Ok;
}

// Used by script_box to check a queued answer against the buttons shown; a mismatch falls back on
// default_answer.
bool offers(BoxButtons buttons, BoxAnswer answer) {
    switch (buttons) {
    case BoxButtons::Ok:
        return answer == BoxAnswer::Ok;
    case BoxButtons::OkCancel:
        return answer == BoxAnswer::Ok || answer == BoxAnswer::Cancel;
    case BoxButtons::YesNo:
        return answer == BoxAnswer::Yes || answer == BoxAnswer::No;
    case BoxButtons::RetryCancel:
        return answer == BoxAnswer::Retry || answer == BoxAnswer::Cancel;
    }
    return false;
}

} // namespace

BoxAnswer HeadlessPlatform::message_box(BoxKind kind, std::string_view caption,
                                        std::string_view text) {
    BoxAnswer answer = default_answer(kind);
    if (!answers_.empty()) {
        if (offers(kind, answers_.front())) {
            answer = answers_.front();
        }
        // The answer is used up even when the box does not offer it. With Yes and No queued, a
        // plain box takes Yes, answers Ok, and leaves No for the next box.
        answers_.pop_front();
    }
    boxes_.push_back({kind, std::string(caption), std::string(text), answer});
    if (log_) {
        // A string_view need not end in a null, so its length is passed as the precision, which
        // printf wants as an int.
        std::fprintf(log_, "box %s [%.*s] %.*s -> %s\n", box_kind_name(kind),
                     static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data(), box_answer_name(answer));
        std::fflush(log_);
    }
    return answer;
}

std::string HeadlessPlatform::load_input_script(std::string_view text) {
    InputScript script = parse_input_script(text);
    // Events that the parser returns are queued even when it also reports an error.
    for (TimedEvent& e : script.events) {
        queue_timed(std::move(e));
    }
    return script.error;
}

void HeadlessPlatform::queue_event(uint64_t at_ms, PlatformEvent event) {
    queue_timed({at_ms, std::move(event), {}});
}

void HeadlessPlatform::queue_timed(TimedEvent timed) {
    // After every pending event of the same time, so that order within a time holds.
    auto pos =
        std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_event_), events_.end(),
                         timed.at_ms, [](uint64_t t, const TimedEvent& e) { return t < e.at_ms; });
    events_.insert(pos, std::move(timed));
}

// What the desktop would know of the keys, the toggle and the controllers
// once the event has happened.
void HeadlessPlatform::note_delivered(PlatformEvent& event, const PadControl& pad) {
    // Codes outside 1 to 255 are ignored, which keeps the index inside keys_down_.
    auto held = [this](int32_t vk, bool down) {
        if (vk > 0 && vk < int32_t(keys_down_.size())) {
            keys_down_[size_t(vk)] = down;
        }
    };
    switch (event.kind) {
    case EventKind::KeyDown:
        // Each key-down event flips the toggle, even if the key is already held.
        if (event.code == kVkCapsLock) {
            caps_lock_ = !caps_lock_;
        }
        // Windows gives a key pressed with Alt as a system key.
        if (keys_down_[kVkAlt] && event.code != kVkAlt) {
            event.kind = EventKind::SysKeyDown;
        }
        held(event.code, true);
        break;
    case EventKind::KeyUp:
        held(event.code, false);
        break;
    case EventKind::MouseDown:
    case EventKind::MouseUp:
        // Mouse buttons are kept under their Windows virtual-key codes, 1 for left, 2 for right
        // and 4 for middle, so key_down_now() answers for them too. A button that is neither left
        // nor right counts as 4.
        held(event.code == kMouseLeft    ? 1
             : event.code == kMouseRight ? 2
                                         : 4,
             event.kind == EventKind::MouseDown);
        break;
    default:
        break;
    }
    if (pad.pad >= 0) {
        GamepadState& g = pads_[size_t(pad.pad)];
        // Any event connects its controller, a release included, and nothing disconnects it later.
        connected_[size_t(pad.pad)] = true;
        constexpr uint32_t kButtons[] = {2, 1, 8, 4}; // a, b, x, y as buttons 2, 1, 4, 3
        if (pad.control < 4) {
            uint32_t bit = kButtons[pad.control];
            // The other buttons keep their bits: with 2 held, pressing control 2 (bit 8) gives 10,
            // and releasing it gives 2 again.
            g.buttons = pad.pressed ? (g.buttons | bit) : (g.buttons & ~bit);
        } else {
            constexpr int32_t kRest = 32767, kLow = 0, kHigh = 65535;
            // Controls 4 and 5 drive y low and high, 6 and 7 do the same for x. A release puts the
            // axis at rest even if the opposite direction is still held.
            int32_t value =
                pad.pressed ? (pad.control == 4 || pad.control == 6 ? kLow : kHigh) : kRest;
            (pad.control < 6 ? g.y : g.x) = value;
        }
    }
}

bool HeadlessPlatform::read_gamepad(int32_t index, GamepadState& state) {
    // On false, state is left as the caller passed it.
    if (index < 0 || index >= int32_t(pads_.size()) || !connected_[size_t(index)]) {
        return false;
    }
    state = pads_[size_t(index)];
    return true;
}

void HeadlessPlatform::set_menu_bar(const MenuBarView& bar) {
    menu_bar_ = bar;
}

std::string HeadlessPlatform::load_answers(std::string_view text) {
    AnswerList list = parse_answer_list(text);
    // The answers join the one queue that message_box and script_box share, so their order must
    // follow that of the boxes of both sorts.
    for (BoxAnswer a : list.answers) {
        queue_answer(a);
    }
    return list.error;
}

bool HeadlessPlatform::create_window(std::string_view title, int32_t width, int32_t height) {
    title_ = title;
    resize_image(width, height);
    return true;
}

void HeadlessPlatform::resize_image(int32_t width, int32_t height) {
    // Negative sizes become 0. Rows have no padding: 640 x 480 gives a stride of 1920 and 921600
    // bytes. The image is cleared to black, so earlier frames are lost until something is painted
    // again.
    width_ = std::clamp(width, 0, kMaxHeadlessSide);
    height_ = std::clamp(height, 0, kMaxHeadlessSide);
    window_stride_ = uint32_t(width_) * 3;
    window_image_.assign(size_t(window_stride_) * size_t(height_), 0);
}

std::vector<DisplayMode> HeadlessPlatform::display_modes() {
    return {std::begin(kHeadlessModes), std::end(kHeadlessModes)};
}

bool HeadlessPlatform::set_full_screen(bool on, int32_t width, int32_t height) {
    // Asking for the present state changes nothing, even when the size differs.
    if (on == full_screen_) {
        return true;
    }
    if (on) {
        // Size and place must be saved before resize_image overwrites them. On the way back, the
        // width and height passed in are ignored in favour of these.
        saved_width_ = width_;
        saved_height_ = height_;
        saved_x_ = x_;
        saved_y_ = y_;
        x_ = y_ = 0;
        resize_image(width, height);
    } else {
        resize_image(saved_width_, saved_height_);
        x_ = saved_x_;
        y_ = saved_y_;
    }
    full_screen_ = on;
    if (log_) {
        std::fprintf(log_, "display %s %d x %d\n", on ? "full screen" : "window", width_, height_);
        std::fflush(log_);
    }
    return true;
}

void HeadlessPlatform::set_client_size(int32_t width, int32_t height) {
    if (full_screen_) {
        // The size is only noted here and takes effect when full screen ends.
        saved_width_ = width;
        saved_height_ = height;
        return;
    }
    // An equal size is skipped because resize_image would wipe the picture.
    if (width != width_ || height != height_) {
        resize_image(width, height);
    }
}

void HeadlessPlatform::present(const FrameView& frame) {
    // Only the changed areas are painted, and the rest of the image keeps what earlier frames
    // left. A frame without changes still counts as presented.
    for (size_t i = 0; i < frame.changed_count; ++i) {
        paint_frame(frame, window_image_.data(), window_stride_, width_, height_, frame.changed[i]);
    }
    ++frames_presented_;
}

bool HeadlessPlatform::write_window_png(const std::string& path, std::string& error) const {
    std::vector<uint8_t> png =
        encode_bgr_png(window_image_.data(), width_, height_, window_stride_);
    if (png.empty()) {
        error = path + ": no window image to write";
        return false;
    }
    return write_file_bytes(path, png, error);
}

bool HeadlessPlatform::window_position(int32_t& x, int32_t& y) {
    // A width of 0 means that there is no window yet, so there is no position to give.
    if (width_ == 0) {
        return false;
    }
    x = x_;
    y = y_;
    return true;
}

bool HeadlessPlatform::poll_event(PlatformEvent& event) {
    if (next_event_ == events_.size() || events_[next_event_].at_ms > clock_ms_) {
        return false;
    }
    // Moving an index on avoids shifting the whole vector for each event. Delivered entries stay
    // in front until the last one is out.
    TimedEvent& timed = events_[next_event_++];
    event = std::move(timed.event);
    // Has to come before the clear below, as timed refers to an element of events_. It may also
    // turn the caller's event into a system key.
    note_delivered(event, timed.pad);
    if (next_event_ == events_.size()) {
        events_.clear();
        next_event_ = 0;
    }
    return true;
}

void HeadlessPlatform::set_clipboard_text(std::string_view utf8) {
    // The text is kept unchanged; only the logged copy has its line ends rewritten, with "\r\n"
    // shown as a single \n.
    clipboard_ = utf8;
    if (log_) {
        std::string shown;
        for (char c : utf8) {
            if (c == '\n') {
                shown += "\\n";
            } else if (c != '\r') {
                shown += c;
            }
        }
        std::fprintf(log_, "clipboard %s\n", shown.c_str());
        std::fflush(log_);
    }
}

bool HeadlessPlatform::wait_for_event(uint32_t ms) {
    uint64_t until = clock_ms_ + ms;
    if (next_event_ < events_.size()) {
        // At clock 1000 with ms 50, an event at 1020 stops the clock there and the result is true;
        // without one it goes to 1050 and the result is false. An event overdue since 900 leaves
        // the clock at 1000, since max keeps it from running backwards.
        until = std::min(until, std::max(events_[next_event_].at_ms, clock_ms_));
    }
    // The audio device and its streaming thread keep time with the clock.
    audio_.advance_to(until);
    clock_ms_ = until;
    return next_event_ < events_.size() && events_[next_event_].at_ms <= clock_ms_;
}

BoxAnswer HeadlessPlatform::script_box(BoxIcon icon, BoxButtons buttons, std::string_view caption,
                                       std::string_view text) {
    // Same rules as message_box and the same answer queue, but the record goes to a list of its
    // own.
    BoxAnswer answer = default_answer(buttons);
    if (!answers_.empty()) {
        if (offers(buttons, answers_.front())) {
            answer = answers_.front();
        }
        answers_.pop_front();
    }
    script_boxes_.push_back({icon, buttons, std::string(caption), std::string(text), answer});
    if (log_) {
        std::fprintf(log_, "box %s %s [%.*s] %.*s -> %s\n", box_icon_name(icon),
                     box_buttons_name(buttons), static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data(), box_answer_name(answer));
        std::fflush(log_);
    }
    return answer;
}

std::string HeadlessPlatform::input_string(std::string_view, std::string_view,
                                           std::string_view initial) {
    // Only an empty queue gives the initial text; a queued text is returned even if it is empty.
    if (inputs_.empty()) {
        return std::string(initial);
    }
    std::string text = std::move(inputs_.front());
    inputs_.pop_front();
    return text;
}

SaveDialogResult HeadlessPlatform::save_file_dialog(const SaveDialogRequest& request) {
    // Recorded before an answer is looked for, so cancelled dialogs appear in the list as well.
    save_dialogs_.push_back(request);
    if (save_answers_.empty()) {
        return {DialogOutcome::Cancelled, {}};
    }
    SaveDialogResult r = std::move(save_answers_.front());
    save_answers_.pop_front();
    return r;
}

std::string HeadlessPlatform::load_dialog_script(std::string_view text) {
    DialogScript script = parse_dialog_script(text);
    // All or nothing: on an error no queue is touched. The three kinds have separate queues, so
    // only the order of lines of the same kind matters.
    if (!script.error.empty()) {
        return script.error;
    }
    for (auto& steps : script.slot_dialogs) {
        slot_dialogs_.push_back(std::move(steps));
    }
    for (auto& file : script.file_dialogs) {
        save_answers_.push_back(std::move(file));
    }
    for (auto& form : script.form_dialogs) {
        form_answers_.queue(std::move(form));
    }
    return "";
}

SlotDialogStep HeadlessPlatform::slot_dialog_step(const SlotDialogView& view) {
    // The first call after a close opens a new chooser and takes the next list of steps. Steps
    // left over from the last one are dropped.
    if (!slot_dialog_open_) {
        slot_dialog_open_ = true;
        logged_tab_ = -1;
        next_slot_step_ = 0;
        slot_steps_.clear();
        if (!slot_dialogs_.empty()) {
            slot_steps_ = std::move(slot_dialogs_.front());
            slot_dialogs_.pop_front();
        }
    }
    // The rows are logged when the chooser opens or its tab changes; a change of rows within the
    // same tab is not.
    if (log_ && view.tab != logged_tab_) {
        logged_tab_ = view.tab;
        std::fprintf(log_, "dialog [%s] %s tab %s\n", view.caption.c_str(),
                     view.instruction.c_str(), view.tabs[size_t(view.tab)].c_str());
        for (size_t i = 0; i < view.rows.size(); ++i) {
            const auto& r = view.rows[i];
            std::fprintf(log_, "dialog row %zu %s|%s|%s|%s|%s\n", i + 1, r[0].c_str(), r[1].c_str(),
                         r[2].c_str(), r[3].c_str(), r[4].c_str());
        }
        std::fflush(log_);
    }
    // Given when no steps are left, which closes the chooser.
    SlotDialogStep step{SlotDialogAction::Cancel, -1};
    if (next_slot_step_ < slot_steps_.size()) {
        step = slot_steps_[next_slot_step_++];
    }
    // Ok closes only while the view has it enabled. Otherwise the chooser stays open and the next
    // call takes the following step.
    bool closes = step.action == SlotDialogAction::Cancel ||
                  step.action == SlotDialogAction::DoubleClick ||
                  (step.action == SlotDialogAction::Ok && view.ok_enabled);
    if (closes) {
        slot_dialog_open_ = false;
    }
    if (log_) {
        // Indexed by the action's value, so the order must match SlotDialogAction. The index is
        // logged from 1, and ok and cancel, stored with -1, show 0.
        static constexpr const char* kNames[] = {"none", "tab", "row", "double", "ok", "cancel"};
        std::fprintf(log_, "dialog step %s %d%s\n", kNames[static_cast<int>(step.action)],
                     step.index + 1, closes ? " (closes)" : "");
        std::fflush(log_);
    }
    return step;
}

bool HeadlessPlatform::set_wallpaper(const std::string& path, int32_t style) {
    wallpapers_.push_back({path, style});
    if (log_) {
        std::fprintf(log_, "wallpaper %s style %d\n", path.c_str(), style);
        std::fflush(log_);
    }
    return true;
}

void HeadlessPlatform::show_status_bar(std::string_view text) {
    // Must be set first, because set_status_text ignores text while no bar is shown.
    status_bar_ = true;
    set_status_text(text);
}

void HeadlessPlatform::set_status_text(std::string_view text) {
    // Text that comes before the bar is dropped, not kept for later, and repeating the present
    // text adds no log line.
    if (!status_bar_ || text == status_) {
        return;
    }
    status_ = text;
    if (log_) {
        std::fprintf(log_, "status %s\n", status_.c_str());
        std::fflush(log_);
    }
}

void HeadlessPlatform::show_notice(std::string_view caption, std::string_view text) {
    if (log_) {
        std::fprintf(log_, "notice [%.*s] %.*s\n", int(caption.size()), caption.data(),
                     int(text.size()), text.data());
        std::fflush(log_);
    }
}

void HeadlessPlatform::close_notice() {
    if (log_) {
        std::fputs("notice closed\n", log_);
        std::fflush(log_);
    }
}

} // namespace tovrel
