/*
 * Keeps one ordered list of event handlers in the scheduler state and turns a raised event into
 * calls pushed onto thread stacks. Raising runs no script code itself: inject_call pushes the
 * arguments and enters the function, and the thread gets to it on its next turn. Position in the
 * list decides the order of calls, and the permanent flag decides what the removal functions may
 * take out.
 */
#include "vm/event_handlers.h"

#include "vm/interpreter.h"
#include "vm/thread_list.h"

#include <algorithm>

namespace tovrel {
namespace {

template <class Pred> void remove_transient_if(Vm& vm, Pred pred) {
    auto& list = vm.sched.handlers;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const EventHandler& h) { return !h.permanent && pred(h); }),
               list.end());
}

} // namespace

// Duplicates are not looked for: a function added twice for one event is called twice.
void add_event_handler(Vm& vm, int32_t owner, uint32_t event, CodePos pos, bool first) {
    EventHandler h{owner, false, event, pos};
    auto& list = vm.sched.handlers;
    list.insert(first ? list.begin() : list.end(), h);
}

void remove_event_handler(Vm& vm, int32_t owner, uint32_t event, CodePos pos) {
    if (vm.init_phase) {
        return;
    }
    remove_transient_if(vm, [&](const EventHandler& h) {
        return h.owner == owner && h.event == event && h.pos == pos;
    });
}

void remove_thread_handlers(Vm& vm, int32_t owner) {
    // The init function's thread ends before its handlers are made permanent.
    if (vm.init_phase) {
        return;
    }
    remove_transient_if(vm, [&](const EventHandler& h) { return h.owner == owner; });
}

void remove_transient_handlers(Vm& vm) {
    remove_transient_if(vm, [](const EventHandler&) { return true; });
}

void make_handlers_permanent(Vm& vm) {
    for (EventHandler& h : vm.sched.handlers) {
        h.permanent = true;
    }
}

void inject_call(Vm& vm, ScriptThread& thread, CodePos pos, const std::vector<Value>& args) {
    if (thread.frames.empty()) {
        return;
    }
    // Set on the interrupted frame before enter_native_call puts the handler's frame above it. The
    // interrupted code expects no value, so the handler's result is dropped.
    thread.frames.back().result_mode = ResultMode::Drop;
    // Pushed last to first, so that argument 1 ends on top. Each stack entry takes its own
    // reference, because the caller releases its values separately.
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        Value v = *it;
        retain(v);
        v.hash = 0;
        v.storage = StorageClass::Local;
        push_value(thread, v);
    }
    enter_native_call(vm, thread, static_cast<uint32_t>(args.size()), pos);
}

void raise_event(Vm& vm, uint32_t event, const std::vector<Value>& args) {
    auto& list = vm.sched.handlers;
    for (size_t i = 0; i < list.size();) {
        EventHandler h = list[i];
        if (h.event != event) {
            ++i;
            continue;
        }
        if (ScriptThread* owner = find_thread(vm, h.owner)) {
            inject_call(vm, *owner, h.pos, args);
        } else if (!h.permanent && !vm.init_phase) {
            // The next handler moves into slot i, so i must not advance here.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void raise_event_in(Vm& vm, ScriptThread& thread, uint32_t event, const std::vector<Value>& args) {
    // The list does not change while frames are pushed.
    const auto& list = vm.sched.handlers;
    // The last call pushed runs first. Walking backwards over handlers A, B, C pushes C, B, A, so
    // A at the front of the list runs first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->event == event) {
            inject_call(vm, thread, it->pos, args);
        }
    }
}

} // namespace tovrel
