/*
 * Turns a controller's axes and buttons into state bits, and a change of those bits into key
 * presses and releases. The caller keeps the old bits and passes both states.
 */
#include "shell/joystick.h"

namespace tovrel {
namespace {

// A sixth and five sixths of 65535, rounded down.
constexpr int32_t kAxisLow = 10922;
constexpr int32_t kAxisHigh = 54612;

// Index i here must match index i in each key table below.
constexpr uint32_t kBits[] = {kJoyA, kJoyB, kJoyUp, kJoyDown, kJoyLeft, kJoyRight};

// Keys for A, B, up, down, left, right.
constexpr int32_t kMode1Keys[] = {27, 13, 38, 40, 37, 39};
constexpr int32_t kMode2First[] = {'Z', 'X', 'I', 'M', 'J', 'L'};
constexpr int32_t kMode2Second[] = {39, 37, 104, 98, 100, 102};

} // namespace

uint32_t joystick_bits(const GamepadState& pad) {
    uint32_t bits = 0;
    if (pad.x < kAxisLow) {
        bits |= kJoyLeft;
    } else if (pad.x > kAxisHigh) {
        bits |= kJoyRight;
    }
    if (pad.y < kAxisLow) {
        bits |= kJoyUp;
    } else if (pad.y > kAxisHigh) {
        bits |= kJoyDown;
    }
    if (pad.buttons & (1u | 4u)) {
        bits |= kJoyA;
    }
    if (pad.buttons & (2u | 8u)) {
        bits |= kJoyB;
    }
    return bits;
}

std::vector<KeyChange> joystick_key_changes(int32_t mapping_mode, int device, uint32_t before,
                                            uint32_t after) {
    const int32_t* keys =
        mapping_mode == 2 ? (device == 0 ? kMode2First : kMode2Second) : kMode1Keys;
    std::vector<KeyChange> out;
    for (size_t i = 0; i < 6; ++i) {
        uint32_t bit = kBits[i];
        // Bits held in both states give nothing. In mode 1, going from 1 (A) to 4 (up) yields 27
        // released, then 38 pressed.
        if ((before ^ after) & bit) {
            out.push_back({keys[i], (after & bit) != 0});
        }
    }
    return out;
}

void set_joystick_device_mode(JoystickState& j, int32_t mode) {
    j.device_mode = mode;
    j.polling = mode != 0;
}

} // namespace tovrel
