/*
 * Turns key, button and wheel events into live held flags and press times per code, and answers
 * queries from a snapshot of them. The press, release and move functions write the live arrays;
 * take_input_snapshot copies them, and is_held, take_recent_press and mouse_button_bits then read
 * the copy, so later events stay unseen until the next one. A press time of 0 means no press.
 * Mouse buttons and the keys that double for them share one click suppression.
 */
#include "shell/input_state.h"

#include "vm/skip_modes.h"

namespace tovrel {
namespace {

constexpr int32_t kCodeSpace = 32;

constexpr int32_t kSuppressionWindowMs = 350;
constexpr uint32_t kRecentPressMs = 60;
// Lets a tap that starts and ends between two snapshots still read as held for a moment.
constexpr uint32_t kHeldAfterPressMs = 15;

// The keyboard table: bit 0 records the key under its own code, bit 1 makes it
// a left-click key, bit 2 a right-click key, bit 7 a middle-button key.
constexpr uint16_t kRecorded = 1 << 0;
constexpr uint16_t kLeftKey = 1 << 1;
constexpr uint16_t kRightKey = 1 << 2;
constexpr uint16_t kMiddleKey = 1 << 7;

constexpr std::array<uint16_t, kInputCodes> make_key_table() {
    std::array<uint16_t, kInputCodes> t{};
    // Stores the flags instead of adding them, so the code lists below must not overlap; a later
    // one would wipe out an earlier one.
    auto set = [&t](int from, int to, uint16_t flags) {
        for (int c = from; c <= to; ++c) {
            t[static_cast<size_t>(c)] = flags;
        }
    };
    for (int c : {5, 9, 12, 23, 33, 34, 36, 47, 89, 144, 145}) {
        set(c, c, kRecorded);
    }
    set(37, 40, kRecorded);
    set(48, 56, kRecorded);
    set(64, 87, kRecorded);
    set(97, 111, kRecorded);
    for (int c : {13, 32, 88}) {
        set(c, c, kRecorded | kLeftKey);
    }
    for (int c : {27, 35, 45, 46, 90, 96}) {
        set(c, c, kRecorded | kRightKey);
    }
    for (int c : {16, 17, 20}) {
        set(c, c, kRecorded | kMiddleKey);
    }
    return t;
}

constexpr std::array<uint16_t, kInputCodes> kKeyTable = make_key_table();

constexpr std::array<bool, kInputCodes> make_pointer_table() {
    std::array<bool, kInputCodes> t{};
    t[16] = t[17] = t[32] = true;
    for (int c = 112; c <= 135; ++c) {
        t[static_cast<size_t>(c)] = true;
    }
    return t;
}

constexpr std::array<bool, kInputCodes> kPointerTable = make_pointer_table();

bool valid(int32_t code) {
    return code >= 0 && code < kInputCodes;
}

uint16_t key_flags(const InputState& in, int32_t code) {
    uint16_t flags = kKeyTable[static_cast<size_t>(code)];
    // Only the click role goes: Space stays recorded under its own code.
    if (code == kCodeSpace && in.erase_on_space) {
        flags &= static_cast<uint16_t>(~kLeftKey);
    }
    return flags;
}

int32_t button_bit(int32_t code) {
    switch (code) {
    case kCodeLeft:
        return 1;
    case kCodeRight:
        return 2;
    case kCodeMiddle:
        return 4;
    default:
        return 0;
    }
}

} // namespace

bool key_keeps_pointer(int32_t code) {
    return valid(code) && kPointerTable[static_cast<size_t>(code)];
}

KeyEffect press_key(InputState& in, int32_t code, int32_t now) {
    KeyEffect effect;
    if (!valid(code)) {
        return effect;
    }
    // Comes before the keys_disabled test, so a disabled key still hands the pointer to the
    // keyboard.
    if (!key_keeps_pointer(code)) {
        in.pointer_mode = kPointerKeyboard;
    }
    if (in.keys_disabled) {
        return effect;
    }
    in.last_key = code;
    uint16_t flags = key_flags(in, code);
    if (flags & kRecorded) {
        in.key_down[static_cast<size_t>(code)] = 1;
        in.key_time[static_cast<size_t>(code)] = now;
        effect.recorded = true;
    }
    if (flags & kLeftKey) {
        effect.leave_skip = true;
        // The result is not needed: the key is recorded under its own code even when the press
        // counts against the suppression.
        count_suppressed_press(in, kCodeLeft, now);
    }
    if (flags & kRightKey) {
        effect.leave_skip = true;
        count_suppressed_press(in, kCodeRight, now);
    }
    if (flags & kMiddleKey) {
        count_suppressed_press(in, kCodeMiddle, now);
    }
    return effect;
}

void release_key(InputState& in, int32_t code) {
    if (!valid(code) || in.keys_disabled) {
        return;
    }
    uint16_t flags = key_flags(in, code);
    if (flags & kRecorded) {
        in.key_down[static_cast<size_t>(code)] = 0;
    }
    // The button's code is let go along with the key, even if the mouse pressed it.
    if (flags & kLeftKey) {
        in.key_down[kCodeLeft] = 0;
    }
    if (flags & kRightKey) {
        in.key_down[kCodeRight] = 0;
    }
    if (flags & kMiddleKey) {
        in.key_down[kCodeMiddle] = 0;
    }
}

bool press_button(InputState& in, int32_t code, int32_t now) {
    // The range test comes first, so an invalid code leaves the suppression as it was.
    if (!valid(code) || count_suppressed_press(in, code, now)) {
        return false;
    }
    in.key_down[static_cast<size_t>(code)] = 1;
    in.key_time[static_cast<size_t>(code)] = now;
    return true;
}

void release_button(InputState& in, int32_t code) {
    if (valid(code)) {
        in.key_down[static_cast<size_t>(code)] = 0;
    }
}

void turn_wheel(InputState& in, int32_t steps, int32_t now) {
    if (steps > 0) {
        in.key_time[kCodeWheelForward] = now;
    } else if (steps < 0) {
        in.key_time[kCodeWheelBackward] = now;
    }
}

bool move_pointer(InputState& in, int32_t cx, int32_t cy) {
    // A move message that repeats the stored point is no movement and leaves the keyboard in
    // charge.
    bool to_mouse = in.pointer_mode == kPointerKeyboard && (cx != in.client_x || cy != in.client_y);
    if (to_mouse) {
        in.pointer_mode = kPointerMouse;
        in.tracking_leave = true;
    }
    in.client_x = cx;
    in.client_y = cy;
    return to_mouse;
}

void pointer_left(InputState& in) {
    in.tracking_leave = false;
}

void release_all_keys(InputState& in) {
    // Press times stay, so a press just before the focus change can still be taken as recent.
    in.key_down.fill(0);
}

void arm_click_suppression(InputState& in, int32_t mask, int32_t now) {
    in.suppression.mask = mask;
    in.suppression.countdown = 3;
    in.suppression.last_time = now;
}

bool count_suppressed_press(InputState& in, int32_t code, int32_t now) {
    ClickSuppression& s = in.suppression;
    // Armed with mask 1 at 1000, left presses at 1100, 1400 and 1700 are swallowed, each within
    // 350 ms of the one before, while the countdown goes 3, 2, 1, 0. The third clears the mask, so
    // a fourth passes.
    if ((s.mask & button_bit(code)) != 0 && now - s.last_time < kSuppressionWindowMs) {
        s.last_time = now;
        if (s.countdown < 2) {
            s.mask = 0;
        }
        --s.countdown;
        return true;
    }
    // A press of another button, or one that comes too late, ends the suppression for all buttons.
    s.mask = 0;
    return false;
}

void take_input_snapshot(InputState& in, bool request_running) {
    if (!in.locked || request_running) {
        in.snapshot.key_down = in.key_down;
        in.snapshot.key_time = in.key_time;
        in.snapshot.caps_lock = in.caps_lock;
        in.snapshot.mouse_x = in.mouse_x;
        in.snapshot.mouse_y = in.mouse_y;
    } else {
        // The live arrays are not cleared, so a key still down after unlocking shows up in the
        // next snapshot.
        in.snapshot = InputSnapshot{};
    }
    // Copied even under the lock, because the blank snapshot would otherwise always report the
    // mouse.
    in.snapshot.pointer_mode = in.pointer_mode;
}

bool take_recent_press(InputState& in, int32_t code, int32_t now) {
    if (!valid(code)) {
        return false;
    }
    size_t c = static_cast<size_t>(code);
    int32_t t = in.snapshot.key_time[c];
    if (t == 0) {
        return false;
    }
    // Consumed before the age test, so a press that is too old is dropped as well.
    in.snapshot.key_time[c] = 0;
    // A press that came after the snapshot stays for the next one.
    if (in.key_time[c] == t) {
        in.key_time[c] = 0;
    }
    // A press at 1000 counts at 1059 but not at 1060. The unsigned cast turns a time ahead of now
    // into a huge age, which fails the test.
    return static_cast<uint32_t>(now - t) < kRecentPressMs;
}

bool is_held(const InputState& in, int32_t code, int32_t now) {
    if (!valid(code)) {
        return false;
    }
    size_t c = static_cast<size_t>(code);
    int32_t t = in.snapshot.key_time[c];
    return in.snapshot.key_down[c] != 0 ||
           (t != 0 && static_cast<uint32_t>(now - t) < kHeldAfterPressMs);
}

void reset_input(InputState& in) {
    in.key_down.fill(0);
    in.key_time.fill(0);
    // The pointer's place and mode survive the reset, so scripts do not see it jump to 0, 0 before
    // the next snapshot.
    InputSnapshot kept = in.snapshot;
    in.snapshot = InputSnapshot{};
    in.snapshot.mouse_x = kept.mouse_x;
    in.snapshot.mouse_y = kept.mouse_y;
    in.snapshot.pointer_mode = kept.pointer_mode;
    in.last_key = 0;
    in.suppression = ClickSuppression{};
}

int32_t take_last_key(InputState& in) {
    int32_t k = in.last_key;
    in.last_key = 0;
    return k;
}

int32_t mouse_button_bits(const InputState& in, int32_t now) {
    constexpr int32_t kCodes[] = {kCodeLeft, kCodeRight, kCodeMiddle, kCodeWheelForward,
                                  kCodeWheelBackward};
    int32_t bits = 0;
    // The position in kCodes is the bit number: left and wheel forward together give 1 + 8 = 9.
    for (int32_t i = 0; i < 5; ++i) {
        if (is_held(in, kCodes[i], now)) {
            bits |= 1 << i;
        }
    }
    return bits;
}

} // namespace tovrel
