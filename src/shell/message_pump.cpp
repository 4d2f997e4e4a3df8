/*
 * Runs the window's messages in one thread of control: pump_messages takes them one by one,
 * dispatch_message offers each to the handler chain, and unclaimed ones fall to the default
 * procedure. Closing travels through the same path, from close to destroy to a queued quit, which
 * ends the process when the pump reaches it.
 */
#include "shell/message_pump.h"

namespace tovrel {
namespace {

int64_t default_procedure(MessagePump& pump, const WindowMessage& message) {
    if (message.message == kMsgClose && !pump.window_destroyed) {
        // Set before the dispatch, so a second close, even one raised by a destroy handler, does
        // not destroy the window again.
        pump.window_destroyed = true;
        WindowMessage destroy;
        destroy.message = kMsgDestroy;
        dispatch_message(pump, destroy);
    }
    return 0;
}

bool next_message(MessagePump& pump, WindowMessage& out) {
    if (!pump.posted.empty()) {
        out = std::move(pump.posted.front());
        pump.posted.pop_front();
        return true;
    }
    PlatformEvent event;
    if (!pump.platform.poll_event(event)) {
        return false;
    }
    out = message_of_event(event);
    return true;
}

} // namespace

void post_message(MessagePump& pump, uint32_t message, int64_t wparam, int64_t lparam) {
    WindowMessage m;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    pump.posted.push_back(std::move(m));
}

void post_quit(MessagePump& pump, int code) {
    post_message(pump, kMsgQuit, code);
}

int64_t dispatch_message(MessagePump& pump, const WindowMessage& message) {
    // The quit is merely queued here, so the handlers still see the destroy message first.
    if (message.message == kMsgDestroy) {
        post_quit(pump, 0);
    }
    ClassProcedureResult r = run_window_handlers(pump.chain, message);
    return r.claimed ? r.value : default_procedure(pump, message);
}

int pump_messages(MessagePump& pump) {
    int& dispatched = pump.last_dispatched;
    dispatched = 0;
    WindowMessage message;
    while (next_message(pump, message)) {
        if (message.message == kMsgQuit) {
            int code = static_cast<int>(message.wparam);
            if (!pump.end_process) {
                pump.platform.exit_process(code);
            }
            pump.end_process(code);
            // Reached when end_process returns; the quit is not counted, and messages behind it
            // stay queued.
            return dispatched;
        }
        dispatch_message(pump, message);
        ++dispatched;
    }
    return dispatched;
}

} // namespace tovrel
