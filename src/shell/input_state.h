// The keyboard and mouse state that scripts read: what is held, when each code
// was last pressed, the once-per-pass snapshot, the input lock and the click
// suppression. Codes 0-147 are virtual-key codes; 130, 131 and 136 stand for
// the left, right and middle mouse buttons, 33 and 34 for wheel steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovrel {

struct Runtime;

inline constexpr int kInputCodes = 148;

inline constexpr int32_t kPointerKeyboard = 0;
inline constexpr int32_t kPointerMouse = 1;

struct InputSnapshot {
    std::array<uint8_t, kInputCodes> key_down{};
    std::array<int32_t, kInputCodes> key_time{}; // 0: none or consumed
    bool caps_lock = false;
    int32_t mouse_x = 0; // game coordinates
    int32_t mouse_y = 0;
    int32_t pointer_mode = kPointerMouse;
};

struct ClickSuppression {
    int32_t mask = 0; // 1 left, 2 right, 4 middle
    int32_t countdown = 0;
    int32_t last_time = 0;
};

struct InputState {
    std::array<uint8_t, kInputCodes> key_down{};
    std::array<int32_t, kInputCodes> key_time{};
    InputSnapshot snapshot;
    int32_t last_key = 0;
    bool caps_lock = false;
    bool locked = false; // input_lock: scripts see no input
    ClickSuppression suppression;
    bool erase_on_space = false; // ERASEONSPACE: Space is no left-click key
    // Shift or Ctrl skip: whether auto mode was on when the key went down.
    bool auto_before_skip_key = false;
    // key_disable: key messages change nothing.
    bool keys_disabled = false;
    // The last client position and the script-visible one in game coordinates.
    int32_t client_x = 0;
    int32_t client_y = 0;
    int32_t mouse_x = 0;
    int32_t mouse_y = 0;
    int32_t pointer_mode = kPointerMouse;
    // Mouse-leave tracking: from the mouse taking the pointer back from the
    // keyboard until the pointer leaves the window.
    bool tracking_leave = false;
    // The key ownership: taken by button_clear, given up by input_reset.
    bool keys_owned = false;
    bool cursor_blank = false;
    // The runtime this state belongs to, for the input and button calls.
    Runtime* owner = nullptr;
};

// What a key press asks of the skip modes.
struct KeyEffect {
    bool leave_skip = false; // a left- or right-click key
    bool recorded = false;   // the code is one the table records
};

// Every key but Shift, Ctrl, Space and F1-F24 makes the keyboard the pointer.
bool key_keeps_pointer(int32_t code);

KeyEffect press_key(InputState& in, int32_t code, int32_t now);
void release_key(InputState& in, int32_t code);
// False when click suppression swallowed the press.
bool press_button(InputState& in, int32_t code, int32_t now);
void release_button(InputState& in, int32_t code);
// One wheel step: +1 forward, -1 backward; only the press time changes.
void turn_wheel(InputState& in, int32_t steps, int32_t now);
// A pointer position inside the picture, in client coordinates. In keyboard
// mode a move to another point gives the pointer back to the mouse and starts
// the mouse-leave tracking: true then.
bool move_pointer(InputState& in, int32_t cx, int32_t cy);
// The pointer left the window: the tracking ends.
void pointer_left(InputState& in);
// Gaining or losing the focus lets go of every key.
void release_all_keys(InputState& in);

// Arms the suppression of the next presses of the masked buttons.
void arm_click_suppression(InputState& in, int32_t mask, int32_t now);
// Counts a press of the button code against the suppression; true when swallowed.
bool count_suppressed_press(InputState& in, int32_t code, int32_t now);

// Once per pass: a copy of the live state, or nothing while input is locked
// and no system request is being carried out.
void take_input_snapshot(InputState& in, bool request_running);
// A press less than 60 ms old in the snapshot; taking it consumes it.
bool take_recent_press(InputState& in, int32_t code, int32_t now);
// Held in the snapshot, or pressed less than 15 ms ago.
bool is_held(const InputState& in, int32_t code, int32_t now);

// Clears the held keys, press times, snapshot and suppression.
void reset_input(InputState& in);

// The last key pressed; reading it clears it.
int32_t take_last_key(InputState& in);

// mouse_get_buttons: bit 0 left, 1 right, 2 middle, 3 wheel forward, 4 wheel
// backward, each held in the snapshot or pressed less than 15 ms ago.
int32_t mouse_button_bits(const InputState& in, int32_t now);

} // namespace tovrel
