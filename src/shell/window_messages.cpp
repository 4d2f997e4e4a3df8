/*
 * Translates a desktop event into the window message that the handlers expect. message_of_event
 * copies the whole event into the result, then chooses the message number by kind and fills wparam
 * or lparam where that kind has something to carry. Parameters that a case does not set stay 0,
 * and its handlers turn to the copied event for details.
 */
#include "shell/window_messages.h"

namespace tovrel {
namespace {

// Each coordinate is cut to 16 bits before joining, so a negative x cannot spread its sign bits
// into y. For x = -1 and y = 2 the result is 0x2FFFF; a reader must sign-extend each half to get
// -1 back.
int64_t pack_position(int32_t x, int32_t y) {
    return static_cast<int64_t>(static_cast<uint16_t>(x)) |
           (static_cast<int64_t>(static_cast<uint16_t>(y)) << 16);
}

uint32_t button_message(int32_t code, bool down) {
    switch (code) {
    case kMouseRight:
        return down ? kMsgRButtonDown : kMsgRButtonUp;
    case kMouseMiddle:
        return down ? kMsgMButtonDown : kMsgMButtonUp;
    // A code that is neither right nor middle counts as the left button.
    default:
        return down ? kMsgLButtonDown : kMsgLButtonUp;
    }
}

} // namespace

WindowMessage message_of_event(const PlatformEvent& event) {
    WindowMessage m;
    m.event = event;
    switch (event.kind) {
    case EventKind::KeyDown:
        m.message = kMsgKeyDown;
        m.wparam = event.code;
        break;
    case EventKind::KeyUp:
        m.message = kMsgKeyUp;
        m.wparam = event.code;
        break;
    case EventKind::MouseDown:
    case EventKind::MouseUp:
        m.message = button_message(event.code, event.kind == EventKind::MouseDown);
        m.lparam = pack_position(event.x, event.y);
        break;
    case EventKind::MouseMove:
        m.message = kMsgMouseMove;
        m.lparam = pack_position(event.x, event.y);
        break;
    case EventKind::Wheel:
        m.message = kMsgMouseWheel;
        // The product is the plain signed value, not shifted into the high word as Windows does:
        // two steps back, code -2, give -240. Widening first keeps the multiplication from
        // overflowing 32 bits.
        m.wparam = static_cast<int64_t>(event.code) * kWheelDelta;
        m.lparam = pack_position(event.x, event.y);
        break;
    case EventKind::FocusGained:
        m.message = kMsgSetFocus;
        break;
    case EventKind::FocusLost:
        m.message = kMsgKillFocus;
        break;
    case EventKind::Close:
        m.message = kMsgClose;
        break;
    case EventKind::DropFile:
        m.message = kMsgDropFiles;
        break;
    case EventKind::TextInput:
        // wparam stays 0 here; the typed characters are read from m.event.
        m.message = kMsgChar;
        break;
    case EventKind::SysKeyDown:
        m.message = kMsgSysKeyDown;
        m.wparam = event.code;
        break;
    case EventKind::MenuCommand:
        m.message = kMsgCommand;
        m.wparam = event.code;
        break;
    case EventKind::DeviceChange:
        m.message = kMsgDeviceChange;
        break;
    case EventKind::MenuOpened:
        m.message = kMsgInitMenu;
        break;
    case EventKind::MouseLeave:
        m.message = kMsgMouseLeave;
        break;
    case EventKind::ProgramEnded:
        m.message = event.code == 0 ? kMsgCompiled : kMsgCompileFailed;
        break;
    case EventKind::DoubleClick:
        // A double click of the middle button is reported as a left one.
        m.message = event.code == kMouseRight ? kMsgRButtonDblClk : kMsgLButtonDblClk;
        m.lparam = pack_position(event.x, event.y);
        break;
    }
    return m;
}

} // namespace tovrel
