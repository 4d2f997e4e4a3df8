// Game controllers as key presses: the state bits of each device, the keys the
// two mapping modes give them, and the polling that turns changes into
// synthesised key messages.
#pragma once

#include "platform/menu_bar.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tovrel {

// State bits of one device.
inline constexpr uint32_t kJoyA = 1;
inline constexpr uint32_t kJoyB = 2;
inline constexpr uint32_t kJoyUp = 4;
inline constexpr uint32_t kJoyDown = 8;
inline constexpr uint32_t kJoyLeft = 16;
inline constexpr uint32_t kJoyRight = 32;

// The devices are read at most this often while polling is on.
inline constexpr uint64_t kJoystickPollMs = 10;

struct JoystickState {
    int32_t device_mode = 0;  // 0 off, 1 first device, 2 first and second
    int32_t mapping_mode = 1; // 1 or 2
    std::array<uint32_t, 2> last_bits{};
    uint64_t last_poll_ms = 0;
    bool polling = false; // stops when a device cannot be read
    bool window_focused = true;
};

// Directions from the axes' outer sixths, A from buttons 1 and 3, B from 2 and 4.
uint32_t joystick_bits(const GamepadState& pad);

struct KeyChange {
    int32_t vk;
    bool down;
};

// The key presses and releases for the bits that changed on the device
// (0 first, 1 second) in the mapping mode; mode 1 takes the combined state as
// device 0.
std::vector<KeyChange> joystick_key_changes(int32_t mapping_mode, int device, uint32_t before,
                                            uint32_t after);

// Switches the device mode; polling starts again when it is on.
void set_joystick_device_mode(JoystickState& j, int32_t mode);

} // namespace tovrel
