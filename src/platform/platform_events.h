// The events of the window as the runtime sees them, the same from every
// backend.
#pragma once

#include <cstdint>
#include <string>

namespace tovrel {

// Input as the runtime's input state sees it: Windows virtual-key codes and the
// three mouse-button codes of the key table.
inline constexpr int32_t kMouseLeft = 130;
inline constexpr int32_t kMouseRight = 131;
inline constexpr int32_t kMouseMiddle = 136;

enum class EventKind : uint8_t {
    KeyDown,   // code: virtual-key code
    KeyUp,     // code: virtual-key code
    MouseDown, // code: kMouseLeft, kMouseRight or kMouseMiddle; x, y
    MouseUp,   // likewise
    MouseMove, // x, y
    Wheel,     // code: +1 forward (away from the player), -1 backward
    FocusGained,
    FocusLost,
    Close,        // the player asked to close the window
    DropFile,     // text: the dropped file's path
    TextInput,    // text: typed characters
    SysKeyDown,   // code: a key pressed while Alt is held
    MenuCommand,  // code: the chosen menu item's id
    DoubleClick,  // code: kMouseLeft or kMouseRight; x, y
    DeviceChange, // a game controller was connected or removed
    MenuOpened,   // a menu of the bar opened: its states are refreshed
    MouseLeave,   // the pointer left the window
    ProgramEnded, // code: the exit status of a watched program (-1: killed)
};

struct PlatformEvent {
    EventKind kind = EventKind::Close;
    int32_t code = 0;
    int32_t x = 0; // client coordinates of mouse events
    int32_t y = 0;
    std::string text; // UTF-8
};

const char* event_kind_name(EventKind kind);

inline PlatformEvent event_of(EventKind kind, int32_t code = 0, int32_t x = 0, int32_t y = 0) {
    PlatformEvent e;
    e.kind = kind;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
}

} // namespace tovrel
