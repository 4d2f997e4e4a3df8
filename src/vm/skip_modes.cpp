#include "vm/skip_modes.h"

#include "vm/vm.h"

namespace tovrel {

bool input_take_press(Vm& vm, int code) {
    return vm.sched.input.take_press && vm.sched.input.take_press(vm, code);
}

bool input_held(Vm& vm, int code) {
    return vm.sched.input.held && vm.sched.input.held(vm, code);
}

bool input_caps_lock(Vm& vm) {
    return vm.sched.input.caps_lock && vm.sched.input.caps_lock(vm);
}

void input_caps_lock_off(Vm& vm) {
    if (vm.sched.input.caps_lock_off) {
        vm.sched.input.caps_lock_off(vm);
    }
}

bool is_skipping(Vm& vm) {
    SkipState& s = vm.sched.skip;
    if (s.lock != 0) {
        return false;
    }
    if (s.forced || s.choice) {
        return true;
    }
    bool caps = input_caps_lock(vm);
    if (caps || s.read) {
        // Only the read flag is cleared. Caps Lock stays on, so its skipping resumes once the text
        // counts as read again.
        if (!vm.already_read) {
            s.read = false;
            return false;
        }
        if (caps && input_held(vm, kCodeRight)) {
            for (int code : {kCodeRight, kCodeLeft, kCodeMiddle}) {
                input_take_press(vm, code);
            }
            s.read = false;
            input_caps_lock_off(vm);
            if (vm.sched.hooks.pump) {
                vm.sched.hooks.pump(vm);
            }
            return false;
        }
        return true;
    }
    // Auto mode alone is not enough; auto_ready must be set as well.
    return s.auto_mode && s.auto_ready;
}

void set_fast_mode_ar(Vm& vm, int32_t value) {
    vm.sched.skip.fast_mode_ar = value;
    if (vm.sched.hooks.store_fast_mode) {
        vm.sched.hooks.store_fast_mode(vm, value);
    }
}

void set_skip_mode(Vm& vm, int32_t mode) {
    SkipState& s = vm.sched.skip;
    s.choice = false;
    // Mode 5 is resolved first because its result can change again: with the Ctrl setting on it
    // becomes 1, and a fast_mode_ar of 0 then makes that 4.
    if (mode == 5) {
        bool ctrl = vm.sched.input.ctrl_skip_setting && vm.sched.input.ctrl_skip_setting(vm);
        mode = ctrl ? 1 : 4;
    }
    if (mode == 1 && s.fast_mode_ar == 0) {
        mode = 4;
    }
    switch (mode) {
    case 0:
    case 7:
        s.forced = s.read = s.auto_mode = false;
        break;
    case 1:
        // Unlike mode 2, forced skip goes off too.
        s.read = true;
        s.forced = s.auto_mode = false;
        break;
    case 2:
        s.read = true;
        s.auto_mode = false;
        break;
    case 3:
        s.auto_mode = true;
        s.forced = s.read = false;
        break;
    case 4:
        s.forced = true;
        s.read = s.auto_mode = false;
        break;
    case 6:
        s.forced = s.choice = true;
        s.read = s.auto_mode = false;
        break;
    default:
        break;
    }
}

} // namespace tovrel
