// The skipping test and the skip modes that fast-forward the game.
#pragma once

#include <cstdint>

namespace tovrel {

struct Vm;

// Mouse and key codes of the input state.
inline constexpr int kCodeLeft = 130;
inline constexpr int kCodeRight = 131;
inline constexpr int kCodeMiddle = 136;
inline constexpr int kCodeWheelForward = 33;
inline constexpr int kCodeWheelBackward = 34;
inline constexpr int kCodeExtra = 147;

// Whether waits and frames are skipped now. Read skip on an unread line
// switches itself off; a right button held in Caps Lock skip stops it.
bool is_skipping(Vm& vm);

// Modes 0-7 of the menu, the keys and the scripts; other values only end choice skip.
void set_skip_mode(Vm& vm, int32_t mode);

// FastModeFlg_AR, what skip mode 1 does (nonzero: only read lines are
// skipped); stored at once through the scheduler's hook.
void set_fast_mode_ar(Vm& vm, int32_t value);

// The input hooks, each answering no while unset.
bool input_take_press(Vm& vm, int code);
bool input_held(Vm& vm, int code);
bool input_caps_lock(Vm& vm);
void input_caps_lock_off(Vm& vm);

} // namespace tovrel
