// The window messages that the handler chain carries: the desktop's events in
// the message vocabulary the handlers are written against.
#pragma once

#include "platform/platform_events.h"

#include <cstdint>

namespace tovrel {

inline constexpr uint32_t kMsgDestroy = 0x0002;
inline constexpr uint32_t kMsgSetFocus = 0x0007;
inline constexpr uint32_t kMsgKillFocus = 0x0008;
inline constexpr uint32_t kMsgClose = 0x0010;
inline constexpr uint32_t kMsgQuit = 0x0012;
inline constexpr uint32_t kMsgKeyDown = 0x0100;
inline constexpr uint32_t kMsgKeyUp = 0x0101;
inline constexpr uint32_t kMsgChar = 0x0102;
inline constexpr uint32_t kMsgSysKeyDown = 0x0104;
inline constexpr uint32_t kMsgCommand = 0x0111;
inline constexpr uint32_t kMsgInitMenu = 0x0116;
inline constexpr uint32_t kMsgMouseMove = 0x0200;
inline constexpr uint32_t kMsgLButtonDown = 0x0201;
inline constexpr uint32_t kMsgLButtonUp = 0x0202;
inline constexpr uint32_t kMsgLButtonDblClk = 0x0203;
inline constexpr uint32_t kMsgRButtonDown = 0x0204;
inline constexpr uint32_t kMsgRButtonUp = 0x0205;
inline constexpr uint32_t kMsgRButtonDblClk = 0x0206;
inline constexpr uint32_t kMsgMButtonDown = 0x0207;
inline constexpr uint32_t kMsgMButtonUp = 0x0208;
inline constexpr uint32_t kMsgMouseWheel = 0x020A;
inline constexpr uint32_t kMsgDeviceChange = 0x0219;
inline constexpr uint32_t kMsgDropFiles = 0x0233;
inline constexpr uint32_t kMsgMouseLeave = 0x02A3;
// The script compiler of a dropped file ended: it compiled, or it failed.
inline constexpr uint32_t kMsgCompiled = 0x9002;
inline constexpr uint32_t kMsgCompileFailed = 0x9003;
// The debugger's quit command.
inline constexpr uint32_t kMsgDebuggerQuit = 0xA00B;

// One wheel step as the wheel message counts it.
inline constexpr int32_t kWheelDelta = 120;

struct WindowMessage {
    uint32_t message = 0;
    int64_t wparam = 0;
    int64_t lparam = 0;
    // The event the message came from: its text (typed characters, a dropped
    // file) and its position.
    PlatformEvent event;
};

// The message of a desktop event: keys carry the virtual-key code in wparam,
// mouse messages the client position packed in lparam (x low, y high), the
// wheel its steps times kWheelDelta in wparam. The only watched program is
// the script compiler: its exit status 0 is kMsgCompiled, any other
// kMsgCompileFailed.
WindowMessage message_of_event(const PlatformEvent& event);

} // namespace tovrel
