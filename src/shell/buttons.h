// Script buttons: clickable rectangles of a script thread with functions for
// the pointer entering, leaving and clicking them, an optional key, and a
// keyboard focus that the cursor keys move between the buttons with keys.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tovrel {

struct Button {
    int32_t id = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t enter = 0, leave = 0, click = 0; // function hashes, 0 = none
    int32_t key = 0;                          // 0: none; a button with a key takes the focus
    int32_t state = 0;                        // 0 idle, 1 hovered, 2 clicked
};

struct ThreadButtons {
    std::vector<Button> buttons; // registration order
    uint32_t left = 0, right = 0, middle = 0, wheel = 0;
    int32_t focus = -1;          // index into buttons
    int32_t keyboard_focus = -1; // the last button the keyboard focused
};

// One script function to call with integer arguments (argument 1 first).
struct ScriptCall {
    uint32_t function = 0;
    std::vector<int32_t> args;
};

struct ButtonPollInput {
    int32_t x = 0, y = 0; // the pointer in game coordinates
    bool left = false, right = false, middle = false;
    int32_t key = 0; // the last key, 0 for none
    bool pointer_is_mouse = true;
    uint32_t wheel_bits = 0; // 1 forward, 2 backward, 4 code 147
};

struct ButtonPollResult {
    std::optional<ScriptCall> call;
    // The pointer goes to this game point (the centre of a new focus).
    std::optional<std::pair<int32_t, int32_t>> move_pointer;
    // After a click the pointer is the real mouse again.
    bool pointer_to_mouse = false;
};

// One pass of focus, key, wheel, click and hover handling.
ButtonPollResult poll_buttons(ThreadButtons& tb, const ButtonPollInput& in);

// The button the cursor key moves the focus to from the focused one, or -1:
// among those overlapping it by more than half across the direction and lying
// beyond it, the nearest; else the nearest lying more than 16 pixels beyond.
int32_t next_focus(const ThreadButtons& tb, int32_t from, int32_t key);

// The cursor keys: left, up, right, down and numpad 4, 8, 6, 2.
bool is_cursor_key(int32_t key);

struct ButtonRegistry {
    std::map<int32_t, ThreadButtons> by_thread;
};

} // namespace tovrel
