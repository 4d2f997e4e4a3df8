// SDL's keys and mouse buttons as the codes the runtime's input state keeps:
// Windows virtual-key codes and the mouse codes 130, 131 and 136. Plain
// integers here, so that callers need not include SDL.
#pragma once

#include <cstdint>

namespace tovrel {

// The virtual-key code of a key given by its SDL scancode (the key's place) and
// keycode (what the layout prints on it); 0 for keys without one.
int32_t virtual_key_of(int32_t sdl_scancode, int32_t sdl_keycode);
// The mouse code of an SDL button number; 0 for buttons the runtime ignores.
int32_t mouse_code_of(int32_t sdl_button);

} // namespace tovrel
