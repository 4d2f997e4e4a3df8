// Game controllers through SDL's game-controller mapping, in the order they
// were connected, read as the joystick polling expects them.
#pragma once

#include "platform/menu_bar.h"

#include <cstdint>
#include <vector>

struct _SDL_GameController;

namespace tovrel {

class SdlGamepads {
  public:
    SdlGamepads() = default;
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // SDL's device index of a controller that appeared; its instance id when gone.
    void added(int32_t device_index);
    void removed(int32_t instance_id);
    void close_all();
    // Stick or d-pad as the axes; the bottom and left face buttons as buttons
    // 2 and 4 (confirm), the right and top ones as 1 and 3 (cancel).
    bool read(int32_t index, GamepadState& state) const;

  private:
    std::vector<_SDL_GameController*> pads_;
};

} // namespace tovrel
