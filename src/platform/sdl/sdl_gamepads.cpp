/*
 * Keeps the opened SDL controllers in a list and reads one by its position there, as two axes and
 * four button bits. added takes SDL's device index, but removed takes the instance id, which stays
 * with a pad while it is connected. Removing a pad moves the later ones down, so an index passed
 * to read does not name the same pad for good.
 */
#include "platform/sdl/sdl_gamepads.h"

#include <SDL2/SDL.h>
#include <algorithm>

namespace tovrel {
namespace {

// Gives 0 to 65535 with the centre at 32768. A pressed D-pad direction overrides the stick, low
// before high; otherwise SDL's -32768 to 32767 is shifted up by 32768.
int32_t axis_value(SDL_GameController* pad, SDL_GameControllerAxis axis,
                   SDL_GameControllerButton low, SDL_GameControllerButton high) {
    if (SDL_GameControllerGetButton(pad, low)) {
        return 0;
    }
    if (SDL_GameControllerGetButton(pad, high)) {
        return 65535;
    }
    return int32_t(SDL_GameControllerGetAxis(pad, axis)) + 32768;
}

} // namespace

SdlGamepads::~SdlGamepads() {
    close_all();
}

void SdlGamepads::added(int32_t device_index) {
    if (!SDL_IsGameController(device_index)) {
        return;
    }
    // A pad announced twice is kept once. Opening it again would raise SDL's reference count, and
    // the single close in removed would no longer release it.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController* pad : pads_) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            return;
        }
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(device_index)) {
        pads_.push_back(pad);
    }
}

void SdlGamepads::removed(int32_t instance_id) {
    auto gone = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instance_id;
    });
    // An id that is not in the list, such as that of a joystick added turned away, is ignored.
    if (gone != pads_.end()) {
        SDL_GameControllerClose(*gone);
        pads_.erase(gone);
    }
}

void SdlGamepads::close_all() {
    for (SDL_GameController* pad : pads_) {
        SDL_GameControllerClose(pad);
    }
    // Emptying the list keeps the destructor from closing the same pads again after an earlier
    // call.
    pads_.clear();
}

bool SdlGamepads::read(int32_t index, GamepadState& state) const {
    if (index < 0 || size_t(index) >= pads_.size()) {
        return false;
    }
    SDL_GameController* pad = pads_[size_t(index)];
    // A pad can be unplugged before removed is called for it. Both failure returns leave state
    // untouched.
    if (!SDL_GameControllerGetAttached(pad)) {
        return false;
    }
    state.x = axis_value(pad, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                         SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    state.y = axis_value(pad, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_BUTTON_DPAD_UP,
                         SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    state.buttons = 0;
    constexpr std::pair<SDL_GameControllerButton, uint32_t> kButtons[] = {
        {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_A, 2},
        {SDL_CONTROLLER_BUTTON_Y, 4},
        {SDL_CONTROLLER_BUTTON_X, 8}};
    // The bits add up: A alone gives 2, B and Y together give 1 + 4 = 5.
    for (auto [button, bit] : kButtons) {
        if (SDL_GameControllerGetButton(pad, button)) {
            state.buttons |= bit;
        }
    }
    return true;
}

} // namespace tovrel
