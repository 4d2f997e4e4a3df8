// The window's menu bar as the backends draw it: menus of items with their
// texts (UTF-8), check marks and enabled states. Choosing an item comes back
// as a menu-command event with the item's id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

struct MenuItemView {
    int32_t id = 0; // 0: a separator line
    std::string text;
    bool enabled = true;
    bool checked = false;
};

struct MenuView {
    std::string title;
    std::vector<MenuItemView> items;
};

struct MenuBarView {
    std::vector<MenuView> menus;
};

// The state of one game controller as the joystick polling reads it: axes
// 0..65535 (32767 at rest) and buttons 1-4 as bits 0-3.
struct GamepadState {
    int32_t x = 32767;
    int32_t y = 32767;
    uint32_t buttons = 0;
};

} // namespace tovrel
