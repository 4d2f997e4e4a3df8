// The chain of window-message handlers through which every subsystem sees the
// window's messages, and the class procedure that runs it.
#pragma once

#include "shell/window_messages.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovrel {

// Nonzero: the handler claimed the message. context is the handler's own state.
using WindowHandlerFn = int (*)(void* context, const WindowMessage& message);

struct WindowHandler {
    WindowHandlerFn fn = nullptr;
    void* context = nullptr;
    friend bool operator==(const WindowHandler&, const WindowHandler&) = default;
};

inline constexpr size_t kWindowHandlerSlots = 256;

// Filled from the front, no gaps, no duplicates.
struct WindowHandlerChain {
    std::array<WindowHandler, kWindowHandlerSlots> slots{};
    size_t count = 0;
    int64_t result = 0;       // what the class procedure returns for the message
    int64_t saved_result = 0; // of the message being handled when this one came
};

enum class RegisterOutcome { Stored, Present, Full };

RegisterOutcome register_window_handler(WindowHandlerChain& chain, WindowHandler handler);
// 0 when found (the slots after it move down), 1 when not.
int unregister_window_handler(WindowHandlerChain& chain, WindowHandler handler);
void set_handler_result(WindowHandlerChain& chain, int64_t value);

struct ClassProcedureResult {
    bool claimed = false;
    int64_t value = 0; // the handlers' result when claimed
};

// Every handler in table order sees the message, even after one has claimed
// it. A nested message (a handler showing a box that pumps) keeps the outer
// message's result.
ClassProcedureResult run_window_handlers(WindowHandlerChain& chain, const WindowMessage& message);

} // namespace tovrel
