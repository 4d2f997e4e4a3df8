// Mouse events for dragging: presses, clicks, double clicks, drags and
// releases of the left and right buttons, decided in the poll and handed to
// the script functions registered for them.
#pragma once

#include "shell/buttons.h"

#include <cstdint>
#include <vector>

namespace tovrel {

struct MouseButtonTrack {
    bool held = false;
    int32_t press_x = 0, press_y = 0, press_time = 0;
    int32_t decision_time = 0; // a click-or-drag decision pending since then; 0 none
    int32_t drag = 0;          // 0, 1 pressed, 2 dragging
    int32_t double_time = 0, double_x = 0, double_y = 0;
    int32_t release_time = 0;
    // held, click, double click, drag from the press point, drag at the
    // pointer, release, both-buttons cancel
    uint32_t on_held = 0, on_click = 0, on_double = 0, on_drag_press = 0, on_drag_pointer = 0,
             on_release = 0, on_cancel = 0;
    int32_t drag_mode = 0;
};

struct MouseEvents {
    bool active = false;
    MouseButtonTrack left, right;
    uint32_t on_poll = 0, on_move = 0, on_wheel = 0;
    int32_t last_x = 0, last_y = 0;
    bool cancel = false;
};

// What the window handler records; true when the press made both buttons held
// (the capture goes, the drags are cancelled).
bool mouse_event_press(MouseEvents& ev, bool right, int32_t x, int32_t y, int32_t now);
void mouse_event_double(MouseEvents& ev, bool right, int32_t x, int32_t y, int32_t now);
void mouse_event_release(MouseEvents& ev, bool right, int32_t now);

// The calls of one poll in the order they are made, the pointer at x, y.
std::vector<ScriptCall> mouse_events_poll_calls(MouseEvents& ev, int32_t x, int32_t y, int32_t now,
                                                uint32_t wheel_bits);

// All state but the functions cleared.
void clear_mouse_tracks(MouseEvents& ev);

} // namespace tovrel
