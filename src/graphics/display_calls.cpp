// Full screen and the full-screen size.
#include "graphics/call_args.h"
#include "graphics/display.h"
#include "graphics/graphics_calls.h"

namespace tovrel {
namespace {

// Without an argument this only queries the state. The result is read after the switch, so a
// failed attempt to enter full screen pushes 0.
SyscallResult screen_fullscreen(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    if (call.count >= 1) {
        if (int_arg(call, 1) != 0) {
            enter_full_screen(g);
        } else {
            leave_full_screen(g);
        }
    }
    return push_result(call, g.display.full_screen ? 1 : 0);
}

// The arguments matter only while the width is unknown; once found or set, the stored value is
// returned whatever is passed.
SyscallResult fullscreen_width(const SyscallArgs& call) {
    DisplayState& d = graphics_of(call).display;
    find_full_width(d, int_arg(call, 1), int_arg(call, 2));
    return push_result(call, d.full_width);
}

// Height has its own known flag, so it can be searched with other arguments than the width was.
SyscallResult fullscreen_height(const SyscallArgs& call) {
    DisplayState& d = graphics_of(call).display;
    find_full_height(d, int_arg(call, 1), int_arg(call, 2));
    return push_result(call, d.full_height);
}

constexpr SyscallRegistration kCalls[] = {
    {"screen_fullscreen", screen_fullscreen},
    {"fullscreen_width", fullscreen_width},
    {"fullscreen_height", fullscreen_height},
};

} // namespace

void register_display_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
