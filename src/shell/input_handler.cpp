#include "shell/input_handler.h"

#include "base/cp932.h"
#include "shell/input_state.h"
#include "vm/call_args.h"
#include "vm/skip_modes.h"

namespace tovrel {
namespace {

constexpr int32_t kCodeShift = 16;
constexpr int32_t kCodeCtrl = 17;
constexpr int32_t kCodeCapsLock = 20;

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
    if (code == kCodeCapsLock) {
        in.caps_lock = !in.caps_lock;
    }
    KeyEffect effect = press_key(in, code, now(rt));
    if (effect.leave_skip) {
        leave_skip(rt.vm);
    }
    if (code == kCodeShift || code == kCodeCtrl) {
        skip_key_down(rt, code);
    }
}

void key_up(Runtime& rt, int32_t code) {
    release_key(rt.shell.input, code);
    if (code == kCodeShift || code == kCodeCtrl) {
        skip_key_up(rt);
    }
}

void button_down(Runtime& rt, int32_t code) {
    if (code != kMouseMiddle) {
        leave_skip(rt.vm);
    }
    press_button(rt.shell.input, code, now(rt));
}

int input_handler(void* runtime, const WindowMessage& m) {
    Runtime& rt = *static_cast<Runtime*>(runtime);
    InputState& in = rt.shell.input;
    switch (m.message) {
    case kMsgKeyDown:
        key_down(rt, static_cast<int32_t>(m.wparam));
        break;
    case kMsgKeyUp:
        key_up(rt, static_cast<int32_t>(m.wparam));
        break;
    case kMsgLButtonDown:
    case kMsgRButtonDown:
    case kMsgMButtonDown:
        button_down(rt, m.event.code);
        break;
    case kMsgLButtonUp:
    case kMsgRButtonUp:
    case kMsgMButtonUp:
        release_button(in, m.event.code);
        break;
    case kMsgMouseWheel:
        turn_wheel(in, static_cast<int32_t>(m.wparam), now(rt));
        break;
    case kMsgSetFocus:
    case kMsgKillFocus:
        release_all_keys(in);
        break;
    case kMsgDropFiles:
        if (rt.vm.general.drop_accepted) {
            rt.vm.general.dropped_file = to_cp932_or_raw(m.event.text);
        }
        break;
    default:
        break;
    }
    return 0;
}

SyscallResult input_unlock(const SyscallArgs& call) {
    if (call.vm.input) {
        call.vm.input->locked = false;
    }
    return done_int(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"input_unlock", input_unlock},
};

} // namespace

void wire_input(Runtime& rt) {
    InputState& in = rt.shell.input;
    rt.vm.input = &in;
    in.erase_on_space = env_int(rt.env, EnvInt::ERASEONSPACE) != 0;
    register_window_handler(rt.pump.chain, {input_handler, &rt});

    InputHooks& h = rt.vm.sched.input;
    // No system request is carried out before saving and loading exist.
    h.take_snapshot = [&in](Vm&) { take_input_snapshot(in, false); };
    h.take_press = [&in](Vm& vm, int code) {
        return take_recent_press(in, code, vm.sched.clock.now);
    };
    h.held = [&in](Vm& vm, int code) { return is_held(in, code, vm.sched.clock.now); };
    h.caps_lock = [&in](Vm&) { return in.snapshot.caps_lock; };
    h.caps_lock_off = [&in](Vm&) { in.caps_lock = in.snapshot.caps_lock = false; };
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
