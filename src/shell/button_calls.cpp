/*
 * Gives scripts two ways to follow the mouse: button rectangles kept per thread, and press, drag
 * and wheel tracking kept once for the runtime. The poll calls gather pointer, key and wheel
 * state, let poll_buttons or mouse_events_poll_calls decide, and make the calling thread run the
 * chosen script functions. Mouse events start with mouse_events_begin, which resets the tracking
 * and hooks the window handler; the left and right setters must follow it, since it clears what
 * they store. Without a runtime behind the Vm the calls return 0 and change nothing.
 */
#include "shell/button_calls.h"

#include "graphics/view.h"
#include "shell/input_handler.h"
#include "vm/call_args.h"
#include "vm/event_handlers.h"
#include "vm/script_loader.h"
#include "vm/skip_modes.h"

namespace tovrel {
namespace {

// The position sets the bit in take_wheel_bits, so a new order would change what the poll
// functions receive.
constexpr int kCodeWheels[] = {kCodeWheelForward, kCodeWheelBackward, kCodeExtra};

// Null when the Vm has no input attached; callers test for it before touching any state.
Runtime* runtime_of(const SyscallArgs& call) {
    return call.vm.input ? call.vm.input->owner : nullptr;
}

// Function hashes use all 32 bits but arrive as signed integers: -1 stands for 0xFFFFFFFF. Zero
// means no function.
uint32_t fn_arg(const SyscallArgs& call, int k) {
    return static_cast<uint32_t>(int_arg(call, k));
}

// Recent presses of the wheel codes and 147, consumed: 1, 2 and 4.
uint32_t take_wheel_bits(Vm& vm) {
    uint32_t bits = 0;
    for (int i = 0; i < 3; ++i) {
        // Taking the press removes it, so the next poll does not report it again. Forward and 147
        // together give 1 | 4 = 5.
        if (input_take_press(vm, kCodeWheels[i])) {
            bits |= 1u << i;
        }
    }
    return bits;
}

// The call's result is 0; the functions then run in the calling thread in
// order, each result dropped, before it goes on.
SyscallResult finish_with_calls(const SyscallArgs& call, const std::vector<ScriptCall>& calls) {
    finish_in_place(call, 0);
    // Each injected call runs before those injected earlier, so the list is walked backwards: for
    // A, B it injects B, then A, and A runs first.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        CodePos pos = require_function(call.vm, it->function);
        // A function that is not found is left out and the others still run.
        if (pos.empty()) {
            continue;
        }
        std::vector<Value> args;
        for (int32_t a : it->args) {
            args.push_back(int_value(a));
        }
        inject_call(call.vm, call.thread, pos, args);
    }
    // Also right for an empty list, because finish_in_place has already delivered the 0.
    return SyscallResult::Transferred;
}

// Appends without looking for the same id, so adding an id twice gives two buttons. The first use
// creates the thread's entry.
SyscallResult button_add(const SyscallArgs& call) {
    Runtime* rt = runtime_of(call);
    if (!rt) {
        return done_int(call, 0);
    }
    Button b;
    b.id = int_arg(call, 1);
    b.x = int_arg(call, 2), b.y = int_arg(call, 3);
    b.width = int_arg(call, 4), b.height = int_arg(call, 5);
    b.enter = fn_arg(call, 6), b.leave = fn_arg(call, 7), b.click = fn_arg(call, 8);
    b.key = int_arg(call, 9);
    rt->shell.buttons.by_thread[call.thread.id].buttons.push_back(b);
    return done_int(call, 0);
}

// Drops the thread's whole entry, which also holds the handlers from button_set_handlers and the
// focus, so handlers have to be set again afterwards.
SyscallResult button_clear(const SyscallArgs& call) {
    Runtime* rt = runtime_of(call);
    if (!rt) {
        return done_int(call, 0);
    }
    rt->shell.buttons.by_thread.erase(call.thread.id);
    set_skip_mode(call.vm, 0);
    // Wheel presses and the last key are taken and thrown away, so that input made before the
    // clearing does not act on the next set of buttons.
    input_take_press(call.vm, kCodeWheelForward);
    input_take_press(call.vm, kCodeWheelBackward);
    InputState& in = rt->shell.input;
    take_last_key(in);
    in.keys_owned = true;
    in.pointer_mode = kPointerMouse;
    show_cursor(*rt);
    return done_int(call, 0);
}

SyscallResult button_set_handlers(const SyscallArgs& call) {
    if (Runtime* rt = runtime_of(call)) {
        // Indexing creates the entry, so the handlers may be set before the first button is added.
        ThreadButtons& tb = rt->shell.buttons.by_thread[call.thread.id];
        tb.left = fn_arg(call, 1), tb.right = fn_arg(call, 2);
        tb.middle = fn_arg(call, 3), tb.wheel = fn_arg(call, 4);
    }
    return done_int(call, 0);
}

// Collects the input since the last poll into one ButtonPollInput, lets poll_buttons decide, then
// applies its pointer wishes and runs at most one script function.
SyscallResult button_poll(const SyscallArgs& call) {
    Runtime* rt = runtime_of(call);
    if (!rt) {
        return done_int(call, 0);
    }
    auto found = rt->shell.buttons.by_thread.find(call.thread.id);
    // A thread without buttons is polled on this temporary: the map gains no entry, while the
    // pending clicks and the key are still used up.
    ThreadButtons empty;
    ThreadButtons& tb = found != rt->shell.buttons.by_thread.end() ? found->second : empty;
    InputState& in = rt->shell.input;
    ButtonPollInput input;
    input.x = in.snapshot.mouse_x;
    input.y = in.snapshot.mouse_y;
    std::array<bool, 3>& pending = call.thread.pending_events;
    input.left = pending[0], input.right = pending[1], input.middle = pending[2];
    // pending refers to the thread's own flags; clearing them after the copy makes each click
    // count for one poll only.
    pending = {};
    input.key = take_last_key(in);
    input.pointer_is_mouse = in.snapshot.pointer_mode == kPointerMouse;
    // Without a wheel function the presses are left for other readers.
    if (tb.wheel != 0) {
        input.wheel_bits = take_wheel_bits(call.vm);
    }
    ButtonPollResult r = poll_buttons(tb, input);
    if (r.move_pointer) {
        set_mouse_position(*rt, r.move_pointer->first, r.move_pointer->second);
        // The keyboard drives the focus: the mouse cursor goes until the mouse moves.
        hide_cursor(*rt);
    }
    if (r.pointer_to_mouse) {
        set_mouse_position(*rt, -10000, -10000);
    }
    std::vector<ScriptCall> calls;
    if (r.call) {
        calls.push_back(*r.call);
    }
    return finish_with_calls(call, calls);
}

int32_t game_x(const Runtime& rt, const WindowMessage& m) {
    return window_to_page_x(rt.graphics.scene.view, m.event.x);
}

int32_t game_y(const Runtime& rt, const WindowMessage& m) {
    return window_to_page_y(rt.graphics.scene.view, m.event.y);
}

// Keeps the press, drag and double-click tracking up to date as window messages arrive. The script
// functions wait for mouse_events_poll.
int mouse_events_handler(void* runtime, const WindowMessage& m) {
    Runtime& rt = *static_cast<Runtime*>(runtime);
    MouseEvents& ev = rt.shell.mouse_events;
    int32_t now = rt.vm.sched.clock.now;
    bool right = m.message == kMsgRButtonDown || m.message == kMsgRButtonUp ||
                 m.message == kMsgRButtonDblClk;
    switch (m.message) {
    case kMsgLButtonDown:
    case kMsgRButtonDown:
        // Capture and clip come before the tracking is told of the press, and are undone at once
        // when mouse_event_press returns true.
        rt.platform.capture_mouse(true);
        rt.platform.clip_pointer(true);
        if (mouse_event_press(ev, right, game_x(rt, m), game_y(rt, m), now)) {
            rt.platform.capture_mouse(false);
            rt.platform.clip_pointer(false);
        }
        break;
    case kMsgLButtonDblClk:
    case kMsgRButtonDblClk:
        mouse_event_double(ev, right, game_x(rt, m), game_y(rt, m), now);
        break;
    case kMsgLButtonUp:
    case kMsgRButtonUp:
        rt.platform.capture_mouse(false);
        rt.platform.clip_pointer(false);
        mouse_event_release(ev, right, now);
        break;
    // These leave the tracking alone but still reach the blank-cursor step below, which other
    // messages skip.
    case kMsgMouseMove:
    case kMsgMButtonDown:
    case kMsgMButtonUp:
        break;
    default:
        return 0;
    }
    if (rt.shell.input.cursor_blank) {
        rt.platform.set_cursor_blank(true);
    }
    return 0;
}

SyscallResult mouse_events_begin(const SyscallArgs& call) {
    Runtime* rt = runtime_of(call);
    if (!rt) {
        return done_int(call, 0);
    }
    MouseEvents& ev = rt->shell.mouse_events;
    ev = MouseEvents{};
    ev.active = true;
    ev.on_poll = fn_arg(call, 1), ev.on_move = fn_arg(call, 2), ev.on_wheel = fn_arg(call, 3);
    const ViewState& view = rt->graphics.scene.view;
    // Starts from where the pointer is now instead of 0, 0, in the page coordinates that the poll
    // uses.
    ev.last_x = window_to_page_x(view, rt->shell.input.client_x);
    ev.last_y = window_to_page_y(view, rt->shell.input.client_y);
    // mouse_events_end has to pass this same pair of function and runtime to unhook it.
    register_window_handler(rt->pump.chain, {mouse_events_handler, rt});
    return done_int(call, 0);
}

// Both buttons share one argument layout. Argument 5 is a plain number among function hashes, so
// it is read with int_arg.
SyscallResult set_button_functions(const SyscallArgs& call, bool right) {
    if (Runtime* rt = runtime_of(call)) {
        MouseButtonTrack& t = right ? rt->shell.mouse_events.right : rt->shell.mouse_events.left;
        t.on_held = fn_arg(call, 1), t.on_click = fn_arg(call, 2), t.on_double = fn_arg(call, 3);
        t.on_drag_press = fn_arg(call, 4), t.drag_mode = int_arg(call, 5);
        t.on_drag_pointer = fn_arg(call, 6), t.on_release = fn_arg(call, 7);
        t.on_cancel = fn_arg(call, 8);
    }
    return done_int(call, 0);
}

SyscallResult mouse_events_left(const SyscallArgs& call) {
    return set_button_functions(call, false);
}

SyscallResult mouse_events_right(const SyscallArgs& call) {
    return set_button_functions(call, true);
}

SyscallResult mouse_events_poll(const SyscallArgs& call) {
    Runtime* rt = runtime_of(call);
    // Returns before the wheel presses are taken, so an inactive poll uses up no input.
    if (!rt || !rt->shell.mouse_events.active) {
        return done_int(call, 0);
    }
    MouseEvents& ev = rt->shell.mouse_events;
    const ViewState& view = rt->graphics.scene.view;
    int32_t x = window_to_page_x(view, rt->shell.input.client_x);
    int32_t y = window_to_page_y(view, rt->shell.input.client_y);
    uint32_t wheel = ev.on_wheel != 0 ? take_wheel_bits(call.vm) : 0;
    return finish_with_calls(call,
                             mouse_events_poll_calls(ev, x, y, call.vm.sched.clock.now, wheel));
}

SyscallResult mouse_events_end(const SyscallArgs& call) {
    if (Runtime* rt = runtime_of(call)) {
        unregister_window_handler(rt->pump.chain, {mouse_events_handler, rt});
        rt->shell.mouse_events.active = false;
        // A button may still be down when the script ends the events; its release would no longer
        // reach the handler, so capture and clip are dropped here.
        rt->platform.capture_mouse(false);
        rt->platform.clip_pointer(false);
    }
    return done_int(call, 0);
}

// The two entries marked true are the polls, which end in finish_with_calls and may send the
// thread into other functions.
constexpr SyscallRegistration kCalls[] = {
    {"button_add", button_add},
    {"button_clear", button_clear},
    {"button_set_handlers", button_set_handlers},
    {"button_poll", button_poll, true},
    {"mouse_events_begin", mouse_events_begin},
    {"mouse_events_left", mouse_events_left},
    {"mouse_events_right", mouse_events_right},
    {"mouse_events_poll", mouse_events_poll, true},
    {"mouse_events_end", mouse_events_end},
};

} // namespace

void register_button_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

// Wraps the hook already installed instead of replacing it. The lambda holds rt by reference, so
// the runtime must outlive the hook.
void wire_buttons(Runtime& rt) {
    SchedulerHooks& h = rt.vm.sched.hooks;
    std::function<void(Vm&, ScriptThread&)> released = h.thread_released;
    h.thread_released = [&rt, released](Vm& vm, ScriptThread& thread) {
        // Otherwise a later thread given the same id would find the old buttons. Erasing an id
        // without an entry does nothing.
        rt.shell.buttons.by_thread.erase(thread.id);
        if (released) {
            released(vm, thread);
        }
    };
}

} // namespace tovrel
