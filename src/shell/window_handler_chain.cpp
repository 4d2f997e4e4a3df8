/*
 * Keeps a fixed table of window-message handlers and offers each message to all of them. The table
 * stays packed at the front, with count marking its end. A run gives its handlers a fresh result
 * to fill through set_handler_result and puts the previous one back afterwards, which lets runs
 * nest.
 */
#include "shell/window_handler_chain.h"

#include <algorithm>

namespace tovrel {

RegisterOutcome register_window_handler(WindowHandlerChain& chain, WindowHandler handler) {
    auto used = chain.slots.begin() + static_cast<std::ptrdiff_t>(chain.count);
    if (std::find(chain.slots.begin(), used, handler) != used) {
        return RegisterOutcome::Present;
    }
    if (chain.count == kWindowHandlerSlots) {
        return RegisterOutcome::Full;
    }
    chain.slots[chain.count++] = handler;
    return RegisterOutcome::Stored;
}

int unregister_window_handler(WindowHandlerChain& chain, WindowHandler handler) {
    auto used = chain.slots.begin() + static_cast<std::ptrdiff_t>(chain.count);
    auto it = std::find(chain.slots.begin(), used, handler);
    if (it == used) {
        return 1;
    }
    std::move(it + 1, used, it);
    chain.slots[--chain.count] = WindowHandler{};
    return 0;
}

void set_handler_result(WindowHandlerChain& chain, int64_t value) {
    chain.result = value;
}

ClassProcedureResult run_window_handlers(WindowHandlerChain& chain, const WindowMessage& message) {
    chain.saved_result = chain.result;
    // The local copy is what gets restored, because a nested run overwrites saved_result. If a
    // handler set 5 before nesting, 5 is back when the inner run returns.
    int64_t outer = chain.saved_result;
    chain.result = 0;
    // Handlers may register or remove handlers; this message goes to the
    // chain as it was when the message came.
    std::array<WindowHandler, kWindowHandlerSlots> handlers = chain.slots;
    size_t count = chain.count;
    int claimed = 0;
    for (size_t i = 0; i < count; ++i) {
        // A handler removed during the run is still called from the copy, so its context must stay
        // valid until the run ends.
        claimed |= handlers[i].fn(handlers[i].context, message);
    }
    ClassProcedureResult r{claimed != 0, claimed != 0 ? chain.result : 0};
    chain.result = outer;
    chain.saved_result = outer;
    return r;
}

} // namespace tovrel
