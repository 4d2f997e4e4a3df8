/*
 * Turns recorded button presses into script calls. The press, double and release functions just
 * note state and times; mouse_events_poll_calls later decides between click, double click and drag
 * and returns the calls in order: wheel, left button, right button, move, poll. Both buttons held
 * at once cancel everything, which the next poll reports before it clears the tracks.
 */
#include "shell/mouse_events.h"

#include <cstdlib>

namespace tovrel {
namespace {

constexpr int32_t kDragPixels = 8;
constexpr int32_t kDragAfterMs = 250;

MouseButtonTrack& track(MouseEvents& ev, bool right) {
    return right ? ev.right : ev.left;
}

// Function 0 means that no script function is registered, so the event yields no call.
void add(std::vector<ScriptCall>& calls, uint32_t function, std::vector<int32_t> args) {
    if (function != 0) {
        calls.push_back({function, std::move(args)});
    }
}

// Resets by assigning a fresh track, then copies back the functions and the drag mode; a new
// member that must survive a clear has to be copied here too.
void clear_track(MouseButtonTrack& t) {
    MouseButtonTrack kept = t;
    t = MouseButtonTrack{};
    t.on_held = kept.on_held, t.on_click = kept.on_click, t.on_double = kept.on_double;
    t.on_drag_press = kept.on_drag_press, t.on_drag_pointer = kept.on_drag_pointer;
    t.on_release = kept.on_release, t.on_cancel = kept.on_cancel;
    t.drag_mode = kept.drag_mode;
}

void poll_button(MouseButtonTrack& t, int32_t x, int32_t y, int32_t now,
                 std::vector<ScriptCall>& calls) {
    if (t.held && t.drag != 2) {
        add(calls, t.on_held, {x, y});
    }
    // A double click drops the pending decision, so the press does not also yield a click.
    if (t.double_time != 0) {
        add(calls, t.on_double, {t.double_x, t.double_y});
        t.double_time = 0;
        t.decision_time = 0;
    }
    if (t.decision_time != 0) {
        bool moved = std::abs(x - t.press_x) > kDragPixels || std::abs(y - t.press_y) > kDragPixels;
        // Pressed at x 100 at time 1000: the decision waits while the pointer is within 8 pixels
        // and 250 ms. At x 109, or at time 1251, it falls: a drag if the button is still held,
        // otherwise a click at the press point.
        if (moved || now - t.press_time > kDragAfterMs) {
            if (t.held) {
                t.drag = 2;
            } else {
                add(calls, t.on_click, {t.press_x, t.press_y});
            }
            t.decision_time = 0;
        }
    }
    // Runs before the release step, so a released drag gets one last drag call and then its
    // release call.
    if (t.drag == 2) {
        if (t.drag_mode == 2) {
            add(calls, t.on_drag_pointer, {x, y});
        } else {
            add(calls, t.on_drag_press, {t.press_x, t.press_y});
        }
    }
    if (t.release_time != 0) {
        add(calls, t.on_release, {x, y});
        t.release_time = 0;
        t.drag = 0;
    }
}

} // namespace

bool mouse_event_press(MouseEvents& ev, bool right, int32_t x, int32_t y, int32_t now) {
    MouseButtonTrack& t = track(ev, right);
    t.held = true;
    t.press_x = x, t.press_y = y;
    t.press_time = t.decision_time = now;
    t.drag = 1;
    // The second button's press clears both held flags, so the releases that follow return early
    // and record nothing.
    if (ev.left.held && ev.right.held) {
        ev.left.held = ev.right.held = false;
        ev.cancel = true;
        return true;
    }
    return false;
}

void mouse_event_double(MouseEvents& ev, bool right, int32_t x, int32_t y, int32_t now) {
    MouseButtonTrack& t = track(ev, right);
    t.double_time = now;
    t.double_x = x, t.double_y = y;
}

void mouse_event_release(MouseEvents& ev, bool right, int32_t now) {
    MouseButtonTrack& t = track(ev, right);
    if (!t.held) {
        return;
    }
    t.held = false;
    // Still undecided: the drag state is dropped, but decision_time stays set so that the poll can
    // make the click.
    if (t.drag == 1) {
        t.drag = 0;
    } else if (t.drag == 2) {
        t.release_time = now;
    }
}

void clear_mouse_tracks(MouseEvents& ev) {
    clear_track(ev.left);
    clear_track(ev.right);
    ev.cancel = false;
}

std::vector<ScriptCall> mouse_events_poll_calls(MouseEvents& ev, int32_t x, int32_t y, int32_t now,
                                                uint32_t wheel_bits) {
    std::vector<ScriptCall> calls;
    if (wheel_bits != 0) {
        add(calls, ev.on_wheel, {x, y, int32_t(wheel_bits)});
    }
    if (ev.cancel) {
        for (MouseButtonTrack* t : {&ev.left, &ev.right}) {
            // The press points are read here because clear_mouse_tracks wipes them below.
            if (t->drag_mode == 2) {
                add(calls, t->on_cancel, {t->press_x, t->press_y});
            }
        }
        clear_mouse_tracks(ev);
    } else {
        poll_button(ev.left, x, y, now, calls);
        poll_button(ev.right, x, y, now, calls);
    }
    // Taken after the button steps, so a cancelled poll reports both buttons as up.
    std::vector<int32_t> state = {x, y, ev.left.held ? 1 : 0, ev.right.held ? 1 : 0};
    if (x != ev.last_x || y != ev.last_y) {
        add(calls, ev.on_move, state);
    }
    add(calls, ev.on_poll, state);
    ev.last_x = x, ev.last_y = y;
    return calls;
}

} // namespace tovrel
