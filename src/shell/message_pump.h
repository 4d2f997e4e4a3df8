// The window's message queue and the pump that empties it: messages posted by
// the runtime first, then the desktop's events, each through the handler chain.
#pragma once

#include "platform/platform.h"
#include "shell/window_handler_chain.h"

#include <deque>
#include <functional>

namespace tovrel {

struct MessagePump {
    explicit MessagePump(Platform& p) : platform(p) {}

    Platform& platform;
    WindowHandlerChain chain;
    std::deque<WindowMessage> posted;
    bool window_destroyed = false;
    // What the last pump_messages dispatched.
    int last_dispatched = 0;
    // How a quit message ends the process; the platform's exit when unset.
    std::function<void(int code)> end_process;
};

void post_message(MessagePump& pump, uint32_t message, int64_t wparam = 0, int64_t lparam = 0);
void post_quit(MessagePump& pump, int code);

// The class procedure: a destroyed window posts the quit message, the chain
// sees the message, and what no handler claimed goes to the default procedure
// (a close destroys the window).
int64_t dispatch_message(MessagePump& pump, const WindowMessage& message);

// Dispatches everything queued without waiting and returns how many. A quit
// message ends the process with its wparam as the exit code.
int pump_messages(MessagePump& pump);

} // namespace tovrel
