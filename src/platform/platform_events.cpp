#include "platform/platform_events.h"

namespace tovrel {

const char* event_kind_name(EventKind kind) {
    switch (kind) {
    case EventKind::KeyDown:
        return "key down";
    case EventKind::KeyUp:
        return "key up";
    case EventKind::MouseDown:
        return "mouse down";
    case EventKind::MouseUp:
        return "mouse up";
    case EventKind::MouseMove:
        return "move";
    case EventKind::Wheel:
        return "wheel";
    case EventKind::FocusGained:
        return "focus in";
    case EventKind::FocusLost:
        return "focus out";
    case EventKind::Close:
        return "close";
    case EventKind::DropFile:
        return "drop";
    case EventKind::TextInput:
        return "text";
    case EventKind::SysKeyDown:
        return "alt key down";
    case EventKind::MenuCommand:
        return "menu";
    case EventKind::DoubleClick:
        return "double click";
    case EventKind::DeviceChange:
        return "device change";
    case EventKind::MenuOpened:
        return "menu opened";
    case EventKind::MouseLeave:
        return "leave";
    case EventKind::ProgramEnded:
        return "program exit";
    }
    return "?";
}

} // namespace tovrel
