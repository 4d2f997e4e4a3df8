/*
 * Turns window messages and controller polls into the input state that scripts read. input_handler
 * receives the messages, changes rt.shell.input and sets the skip modes; poll_joystick posts key
 * messages of its own, so a controller takes the same path as the keyboard. The scheduler's hooks
 * set up in wire_input copy the state into a snapshot and take presses from it, and the calls in
 * kCalls answer from that snapshot or the live state. wire_input has to run before the calls can
 * do their work, since it sets the owner through which they find the runtime.
 */
#include "shell/input_handler.h"

#include "base/cp932.h"
#include "graphics/movie.h"
#include "graphics/view.h"
#include "shell/input_state.h"
#include "shell/menu_state.h"
#include "shell/runtime_settings.h"
#include "shell/script_compile.h"
#include "vm/call_args.h"
#include "vm/editor_launch.h"
#include "vm/skip_modes.h"

namespace tovrel {
namespace {

constexpr int32_t kCodeShift = 16;
constexpr int32_t kCodeCtrl = 17;
// Given as x to set_mouse_position, it asks for the pointer's last known window position; y is
// then ignored.
constexpr int32_t kRealPointer = -10000;

int32_t now(const Runtime& rt) {
    return rt.vm.sched.clock.now;
}

void leave_skip(Vm& vm) {
    if (vm.sched.skip.lock == 0) {
        set_skip_mode(vm, 0);
    }
}

// Shift holds read skip; Ctrl read skip or forced skip by the Ctrl setting.
void skip_key_down(Runtime& rt, int32_t code) {
    Vm& vm = rt.vm;
    // Noted before the skip mode changes, so that skip_key_up can return to mode 3 if auto mode
    // was on.
    rt.shell.input.auto_before_skip_key = vm.sched.skip.auto_mode;
    if (vm.sched.skip.lock != 0) {
        return;
    }
    if (code == kCodeShift) {
        set_skip_mode(vm, 2);
    } else {
        set_skip_mode(vm, env_int(rt.env, EnvInt::CTRLKEYDEF) != 0 ? 1 : 4);
    }
}

void skip_key_up(Runtime& rt) {
    if (rt.vm.sched.skip.lock == 0) {
        set_skip_mode(rt.vm, rt.shell.input.auto_before_skip_key ? 3 : 0);
    }
}

void key_down(Runtime& rt, int32_t code) {
    InputState& in = rt.shell.input;
    // Read before press_key works on the same state, so it tells how things stood at the moment of
    // the press.
    bool enabled = !in.keys_disabled;
    KeyEffect effect = press_key(in, code, now(rt));
    // Leaving skip comes first. The other way round, a Shift press that also ends skip would clear
    // the mode it had just set.
    if (effect.leave_skip) {
        leave_skip(rt.vm);
    }
    if (enabled && (code == kCodeShift || code == kCodeCtrl)) {
        skip_key_down(rt, code);
    }
}

void key_up(Runtime& rt, int32_t code) {
    bool enabled = !rt.shell.input.keys_disabled;
    release_key(rt.shell.input, code);
    if (enabled && (code == kCodeShift || code == kCodeCtrl)) {
        skip_key_up(rt);
    }
}

// A press on the movie is a click on a child window: the code goes down and
// up at once and the mouse is not captured.
void button_down(Runtime& rt, int32_t code, int32_t x, int32_t y) {
    bool on_movie = movie_covers(rt.graphics, x, y);
    if (!on_movie) {
        rt.platform.capture_mouse(true);
    }
    // The middle button leaves the skip mode alone.
    if (code != kMouseMiddle) {
        leave_skip(rt.vm);
    }
    press_button(rt.shell.input, code, now(rt));
    if (on_movie) {
        release_button(rt.shell.input, code);
    }
}

void button_up(Runtime& rt, int32_t code) {
    rt.platform.capture_mouse(false);
    release_button(rt.shell.input, code);
}

// Every mouse message: outside the picture the buttons let go; a move out of
// keyboard mode gives the pointer back to the mouse.
void pointer_at(Runtime& rt, int32_t cx, int32_t cy) {
    InputState& in = rt.shell.input;
    const ViewState& view = rt.graphics.scene.view;
    // Reached after button_down too, so a press outside the picture is let go again at once.
    // Returning here also keeps move_pointer and the page position from seeing such a point.
    if (!window_point_in_picture(view, cx, cy)) {
        for (int32_t code : {kMouseLeft, kMouseMiddle, kMouseRight}) {
            release_button(in, code);
        }
        return;
    }
    if (move_pointer(in, cx, cy)) {
        show_cursor(rt);
    }
    // Asked after move_pointer, which may have changed the mode. In other modes the page position
    // is left as it was.
    if (in.pointer_mode == kPointerMouse) {
        in.mouse_x = window_to_page_x(view, cx);
        in.mouse_y = window_to_page_y(view, cy);
    }
}

// Mouse moves and buttons break out of the switch and end in pointer_at, so a button changes first
// and the position follows. The other messages return before that.
int input_handler(void* runtime, const WindowMessage& m) {
    Runtime& rt = *static_cast<Runtime*>(runtime);
    InputState& in = rt.shell.input;
    const PlatformEvent& e = m.event;
    switch (m.message) {
    case kMsgKeyDown:
        key_down(rt, static_cast<int32_t>(m.wparam));
        return 0;
    case kMsgKeyUp:
        key_up(rt, static_cast<int32_t>(m.wparam));
        return 0;
    case kMsgLButtonDown:
    case kMsgLButtonDblClk:
    case kMsgRButtonDown:
    case kMsgRButtonDblClk:
    case kMsgMButtonDown:
        button_down(rt, e.code, e.x, e.y);
        break;
    case kMsgLButtonUp:
    case kMsgRButtonUp:
    case kMsgMButtonUp:
        button_up(rt, e.code);
        break;
    case kMsgMouseMove:
        break;
    case kMsgMouseLeave:
        pointer_left(in);
        return 0;
    case kMsgDeviceChange:
        // A controller plugged in: polling starts again.
        set_joystick_device_mode(rt.shell.joystick, rt.shell.joystick.device_mode);
        return 0;
    case kMsgMouseWheel:
        turn_wheel(in, static_cast<int32_t>(m.wparam), now(rt));
        return 0;
    case kMsgSetFocus:
    case kMsgKillFocus:
        // Done on gaining and on losing the focus: a key let go in another window sends no key-up
        // here and would stay held.
        release_all_keys(in);
        rt.shell.joystick.window_focused = m.message == kMsgSetFocus;
        return 0;
    case kMsgDropFiles:
        // The name is kept for scripts when they accept drops; the compile call gets it either
        // way.
        if (rt.vm.general.drop_accepted) {
            rt.vm.general.dropped_file = to_cp932_or_raw(e.text);
        }
        compile_dropped_source(rt, e.text);
        return 0;
    default:
        return 0;
    }
    pointer_at(rt, e.x, e.y);
    return 0;
}

// Caps Lock off through the keyboard itself, unless input is locked.
void caps_lock_off_unless_locked(Runtime& rt) {
    InputState& in = rt.shell.input;
    if (!in.locked && rt.platform.caps_lock_on()) {
        rt.platform.set_caps_lock(false);
    }
    // Read back from the platform, so the flag shows the real state whether the key was switched,
    // left alone because of the lock or already off.
    in.caps_lock = rt.platform.caps_lock_on();
}

void release_synthesised_keys(Runtime& rt) {
    JoystickState& j = rt.shell.joystick;
    for (int device = 0; device < 2; ++device) {
        // Comparing the last bits with 0 gives the keys still down. The mapping mode in use picks
        // the key codes, so this must run before joy_set_mode changes it.
        for (KeyChange k :
             joystick_key_changes(j.mapping_mode, device, j.last_bits[size_t(device)], 0)) {
            post_message(rt.pump, kMsgKeyUp, k.vk);
        }
        // Cleared, so that a button still pressed counts as new at the next poll.
        j.last_bits[size_t(device)] = 0;
    }
}

// Needs wired() to be true first, as it follows both pointers without a test.
Runtime& runtime_of(const SyscallArgs& call) {
    return *call.vm.input->owner;
}

bool wired(const SyscallArgs& call) {
    return call.vm.input && call.vm.input->owner;
}

SyscallResult mouse_get_x(const SyscallArgs& call) {
    // Taken from the snapshot, so the position stays the same for scripts until the next
    // take_snapshot.
    return done_int(call, call.vm.input ? call.vm.input->snapshot.mouse_x : 0);
}

SyscallResult mouse_get_y(const SyscallArgs& call) {
    return done_int(call, call.vm.input ? call.vm.input->snapshot.mouse_y : 0);
}

SyscallResult mouse_get_buttons(const SyscallArgs& call) {
    return done_int(call,
                    call.vm.input ? mouse_button_bits(*call.vm.input, call.vm.sched.clock.now) : 0);
}

// The desktop's own state of the key now: the high bit of a 16-bit state,
// sign-extended as the script integer.
SyscallResult key_get_async(const SyscallArgs& call) {
    int32_t code = std::clamp(int_arg(call, 1), 0, 127);
    if (!wired(call)) {
        return done_int(call, 0);
    }
    return done_int(call, runtime_of(call).platform.key_down_now(code) ? -32768 : 0);
}

SyscallResult input_reset(const SyscallArgs& call) {
    if (!wired(call)) {
        return done_int(call, 0);
    }
    Runtime& rt = runtime_of(call);
    InputState& in = rt.shell.input;
    register_window_handler(rt.pump.chain, {input_handler, &rt});
    in.keys_disabled = false;
    reset_input(in);
    in.keys_owned = false;
    caps_lock_off_unless_locked(rt);
    rt.shell.joystick.mapping_mode = 1;
    return done_int(call, 0);
}

SyscallResult key_disable(const SyscallArgs& call) {
    if (!call.vm.input) {
        return done_int(call, 0);
    }
    // The answer tells whether the keys were enabled before: 1 for the first call, 0 for a second
    // one in a row.
    bool was_enabled = !call.vm.input->keys_disabled;
    call.vm.input->keys_disabled = true;
    return done_int(call, was_enabled ? 1 : 0);
}

SyscallResult input_unlock(const SyscallArgs& call) {
    if (call.vm.input) {
        call.vm.input->locked = false;
    }
    return done_int(call, 0);
}

SyscallResult joy_set_use(const SyscallArgs& call) {
    int32_t mode = std::clamp(int_arg(call, 1), 0, 2);
    if (!wired(call)) {
        return done_int(call, mode);
    }
    Runtime& rt = runtime_of(call);
    set_joystick_device_mode(rt.shell.joystick, mode);
    // Stored as a setting, which joy_get_use reads back; joy_set_mode changes the device mode
    // without storing it.
    write_runtime_setting(rt, Setting::JoyUse, mode);
    refresh_menu(rt);
    return done_int(call, mode);
}

SyscallResult joy_get_use(const SyscallArgs& call) {
    return done_int(call,
                    wired(call) ? read_runtime_setting(runtime_of(call), Setting::JoyUse) : 0);
}

SyscallResult joy_set_mode(const SyscallArgs& call) {
    int32_t mode = int_arg(call, 1) == 2 ? 2 : 1;
    if (!wired(call)) {
        return done_int(call, mode);
    }
    Runtime& rt = runtime_of(call);
    release_synthesised_keys(rt);
    rt.shell.joystick.mapping_mode = mode;
    if (mode == 2) {
        // Mapping mode 2 keeps two controllers apart, so both have to be read.
        set_joystick_device_mode(rt.shell.joystick, 2);
    }
    return done_int(call, mode);
}

constexpr SyscallRegistration kCalls[] = {
    {"mouse_get_x", mouse_get_x},
    {"mouse_get_y", mouse_get_y},
    {"mouse_get_buttons", mouse_get_buttons},
    {"key_get_async", key_get_async},
    {"input_reset", input_reset},
    {"key_disable", key_disable},
    {"input_unlock", input_unlock},
    {"joy_set_use", joy_set_use},
    {"joy_get_use", joy_get_use},
    {"joy_set_mode", joy_set_mode},
};

} // namespace

void poll_joystick(Runtime& rt) {
    JoystickState& j = rt.shell.joystick;
    if (j.device_mode == 0 || !j.polling) {
        return;
    }
    uint64_t t = rt.platform.now_ms();
    // A last time of 0 means no poll yet and lets the first one through at once.
    if (t - j.last_poll_ms < kJoystickPollMs && j.last_poll_ms != 0) {
        return;
    }
    j.last_poll_ms = t;
    int devices = j.device_mode == 2 ? 2 : 1;
    std::array<uint32_t, 2> bits{};
    for (int d = 0; d < devices; ++d) {
        GamepadState pad;
        if (!rt.platform.read_gamepad(d, pad)) {
            // A failed read stops further polling until the device mode is set again, as
            // kMsgDeviceChange does.
            j.polling = false;
            return;
        }
        bits[size_t(d)] = joystick_bits(pad);
    }
    if (j.mapping_mode != 2) {
        // Both controllers act as one: bits 1 and 4 merge to 5 for device 0, and a button held on
        // both is released when the second lets go.
        bits = {bits[0] | bits[1], 0};
        devices = 1;
    }
    bool suppressed = !j.window_focused || rt.platform.menu_open();
    for (int d = 0; d < devices; ++d) {
        uint32_t& last = j.last_bits[size_t(d)];
        if (!suppressed) {
            for (KeyChange k : joystick_key_changes(j.mapping_mode, d, last, bits[size_t(d)])) {
                post_message(rt.pump, k.down ? kMsgKeyDown : kMsgKeyUp, k.vk);
            }
        }
        // Updated even while suppressed, so a button pressed under an open menu and still held
        // sends no late key-down when the menu closes.
        last = bits[size_t(d)];
    }
}

void set_mouse_position(Runtime& rt, int32_t x, int32_t y) {
    InputState& in = rt.shell.input;
    const ViewState& view = rt.graphics.scene.view;
    if (x == kRealPointer) {
        in.mouse_x = window_to_page_x(view, in.client_x);
        in.mouse_y = window_to_page_y(view, in.client_y);
        return;
    }
    // Page and window position are set together, so both name the same point when the real pointer
    // is sent there.
    in.mouse_x = x;
    in.mouse_y = y;
    in.client_x = page_to_window_x(view, x);
    in.client_y = page_to_window_y(view, y);
    rt.platform.warp_pointer(in.client_x, in.client_y);
}

void hide_cursor(Runtime& rt) {
    if (!rt.shell.input.cursor_blank) {
        rt.shell.input.cursor_blank = true;
        rt.platform.set_cursor_blank(true);
    }
}

void show_cursor(Runtime& rt) {
    if (rt.shell.input.cursor_blank) {
        rt.shell.input.cursor_blank = false;
        rt.platform.set_cursor_blank(false);
    }
}

void wire_input(Runtime& rt) {
    InputState& in = rt.shell.input;
    in.owner = &rt;
    rt.vm.input = &in;
    in.erase_on_space = env_int(rt.env, EnvInt::ERASEONSPACE) != 0;
    register_window_handler(rt.pump.chain, {input_handler, &rt});
    caps_lock_off_unless_locked(rt);

    InputHooks& h = rt.vm.sched.input;
    h.take_snapshot = [&rt, &in](Vm& vm) {
        in.caps_lock = rt.platform.caps_lock_on();
        take_input_snapshot(in, vm.requests.in_progress != 0);
    };
    h.take_press = [&in](Vm& vm, int code) {
        return take_recent_press(in, code, vm.sched.clock.now);
    };
    h.held = [&in](Vm& vm, int code) { return is_held(in, code, vm.sched.clock.now); };
    h.caps_lock = [&in](Vm&) { return in.snapshot.caps_lock; };
    h.caps_lock_off = [&rt, &in](Vm&) {
        rt.platform.set_caps_lock(false);
        // The snapshot is cleared too; h.caps_lock reads it and would otherwise report the key as
        // on until the next snapshot.
        in.caps_lock = in.snapshot.caps_lock = false;
    };
    h.ctrl_held = [&in](Vm& vm) { return is_held(in, kCodeCtrl, vm.sched.clock.now); };
    h.ctrl_skip_setting = [&rt](Vm&) { return env_int(rt.env, EnvInt::CTRLKEYDEF) != 0; };
    h.suppress_click = [&in](Vm& vm, int code) {
        count_suppressed_press(in, code, vm.sched.clock.now);
    };

    GeneralHooks& g = rt.vm.general.hooks;
    g.click_suppress = [&rt](int32_t mask) {
        arm_click_suppression(rt.shell.input, mask, now(rt));
    };
    g.input_lock = [&in] { in.locked = true; };
}

void register_input_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
