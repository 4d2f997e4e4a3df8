/*
 * Turns SDL's key and mouse button numbers into the runtime's codes. A key is tried first by what
 * the layout prints on it, for letters and digits, then by its place: letter and digit places,
 * function keys, and last a table of single keys. The functions keep no state, and 0 stands for
 * "no code", which SdlPlatform's event translation takes as a reason to post nothing.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/platform.h"

#include <SDL2/SDL.h>

namespace tovrel {
namespace {

// One row of the table below. Several rows may share a vk, but a scancode should appear once,
// since the search stops at the first match.
struct KeyPair {
    SDL_Scancode scancode;
    int32_t vk;
};

// Keys found by their place on the keyboard, as Windows names them on a US
// layout; both Shift, Ctrl and Alt keys give the one code Windows reports.
constexpr KeyPair kPlaces[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_CLEAR, 0x0C},
    {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_RCTRL, 0x11},
    {SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_HELP, 0x2F},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63},
    {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66},
    {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    // Japanese keyboards: the "ro" key, the yen key, kana and the conversion keys.
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2},
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC},
    {SDL_SCANCODE_INTERNATIONAL2, 0x15},
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C},
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D},
    {SDL_SCANCODE_LANG1, 0x15},
    {SDL_SCANCODE_LANG2, 0x19},
};

} // namespace

int32_t virtual_key_of(int32_t sdl_scancode, int32_t sdl_keycode) {
    // Letters and digits follow the layout, as Windows' codes for them do.
    if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z) {
        // SDL's letter keycodes are the lower-case characters, Windows' codes the upper-case ones:
        // SDLK_c is 2 past SDLK_a and gives 'C', 0x43.
        return 'A' + (sdl_keycode - SDLK_a);
    }
    if (sdl_keycode >= SDLK_0 && sdl_keycode <= SDLK_9) {
        // SDL's digit keycodes are the ASCII digits, the same values as Windows' codes.
        return sdl_keycode;
    }
    auto scancode = static_cast<SDL_Scancode>(sdl_scancode);
    // Reached when the layout prints neither a Latin letter nor a digit there. On a Russian layout
    // the key at the place of A has a Cyrillic keycode and still gives 'A'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    // SDL orders the digit places 1 to 9 and then 0, so 0 cannot be part of the range above.
    if (scancode == SDL_SCANCODE_0) {
        return '0';
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        // F5 is 4 past F1 and gives 0x74.
        return 0x70 + (scancode - SDL_SCANCODE_F1);
    }
    // The codes run on from F12's 0x7B, but SDL's scancodes for F13 and up do not follow those of
    // F12, so they need a range of their own.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return 0x7C + (scancode - SDL_SCANCODE_F13);
    }
    // The order of the rows does not matter. A key missing here ends in 0 and so never reaches the
    // game as an event.
    for (const KeyPair& k : kPlaces) {
        if (k.scancode == scancode) {
            return k.vk;
        }
    }
    return 0;
}

// The side buttons, among others, fall to 0, and the event translation then drops both their press
// and their release.
int32_t mouse_code_of(int32_t sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        return kMouseLeft;
    case SDL_BUTTON_RIGHT:
        return kMouseRight;
    case SDL_BUTTON_MIDDLE:
        return kMouseMiddle;
    default:
        return 0;
    }
}

} // namespace tovrel
