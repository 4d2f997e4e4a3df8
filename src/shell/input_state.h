// The keyboard and mouse state that scripts read: what is held, when each code
// was last pressed, the once-per-pass snapshot, the input lock and the click
// suppression. Codes 0-147 are virtual-key codes; 130, 131 and 136 stand for
// the left, right and middle mouse buttons, 33 and 34 for wheel steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovrel {

inline constexpr int kInputCodes = 148;

struct InputSnapshot {
    std::array<uint8_t, kInputCodes> key_down{};
    std::array<int32_t, kInputCodes> key_time{}; // 0: none or consumed
    bool caps_lock = false;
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
};

// What a key press asks of the skip modes.
struct KeyEffect {
    bool leave_skip = false; // a left- or right-click key
    bool recorded = false;   // the code is one the table records
};

KeyEffect press_key(InputState& in, int32_t code, int32_t now);
void release_key(InputState& in, int32_t code);
// False when click suppression swallowed the press.
bool press_button(InputState& in, int32_t code, int32_t now);
void release_button(InputState& in, int32_t code);
// One wheel step: +1 forward, -1 backward; only the press time changes.
void turn_wheel(InputState& in, int32_t steps, int32_t now);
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

} // namespace tovrel
