// The skip flags, the skip lock and the choice marks as scripts see them.
#include "vm/call_args.h"
#include "vm/script_calls.h"
#include "vm/skip_modes.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

SkipState& skip(const SyscallArgs& call) {
    return call.vm.sched.skip;
}

// Every handler in kCalls ends here, so each pushes exactly one integer; those with nothing to
// tell push 0.
SyscallResult result(const SyscallArgs& call, int32_t value) {
    call.push_int(value);
    return SyscallResult::Done;
}

void refresh_menu(const SyscallArgs& call) {
    if (call.vm.sched.hooks.refresh_choice_menu) {
        call.vm.sched.hooks.refresh_choice_menu(call.vm);
    }
}

// Asking can change state: on unread text the test clears the read flag, and a held right button
// can switch Caps Lock off.
SyscallResult skip_is_active(const SyscallArgs& call) {
    return result(call, is_skipping(call.vm) ? 1 : 0);
}

// Overwrites all three flags at once: 5 turns forced and auto on and read off. Choice skip and the
// lock stay as they are.
SyscallResult skip_set_flags(const SyscallArgs& call) {
    int32_t bits = int_arg(call, 1);
    skip(call).forced = (bits & 1) != 0;
    skip(call).read = (bits & 2) != 0;
    skip(call).auto_mode = (bits & 4) != 0;
    return result(call, 0);
}

SyscallResult skip_get_flags(const SyscallArgs& call) {
    InputHooks& input = call.vm.sched.input;
    // While Ctrl is held the script is told 0, though the flags themselves are unchanged.
    // Otherwise the bits match skip_set_flags, so read with auto gives 6.
    if (input.ctrl_held && input.ctrl_held(call.vm)) {
        return result(call, 0);
    }
    const SkipState& s = skip(call);
    return result(call, (s.auto_mode ? 4 : 0) + (s.read ? 2 : 0) + (s.forced ? 1 : 0));
}

SyscallResult auto_mode_get(const SyscallArgs& call) {
    return result(call, skip(call).auto_mode ? 1 : 0);
}

SyscallResult auto_ready_set(const SyscallArgs& call) {
    skip(call).auto_ready = int_arg(call, 1) != 0;
    return result(call, 0);
}

// The lock counts up, and skipping is off while it is not 0. Only the call that found it free gets
// 1: two calls in a row give 1, then 0.
SyscallResult skip_lock(const SyscallArgs& call) {
    bool was_free = skip(call).lock == 0;
    ++skip(call).lock;
    if (input_caps_lock(call.vm)) {
        input_caps_lock_off(call.vm);
    }
    return result(call, was_free ? 1 : 0);
}

// Clears the whole count, so one unlock ends any number of locks.
SyscallResult skip_unlock(const SyscallArgs& call) {
    skip(call).lock = 0;
    return result(call, 0);
}

SyscallResult is_text_read(const SyscallArgs& call) {
    return result(call, call.vm.already_read ? 1 : 0);
}

SyscallResult fast_mode_flag_set(const SyscallArgs& call) {
    set_fast_mode_ar(call.vm, int_arg(call, 1));
    return result(call, 0);
}

SyscallResult choice_skip_start(const SyscallArgs& call) {
    // Without the next-choice mark nothing starts. The result is 0 either way, so a script has to
    // ask choice_skip_active whether the skip began.
    if (skip(call).next_choice) {
        InputHooks& input = call.vm.sched.input;
        if (input.suppress_click) {
            input.suppress_click(call.vm, kCodeMiddle);
        }
        set_skip_mode(call.vm, 6);
    }
    return result(call, 0);
}

SyscallResult choice_skip_active(const SyscallArgs& call) {
    return result(call, skip(call).choice ? 1 : 0);
}

SyscallResult choice_skip_end(const SyscallArgs& call) {
    // Read before the mode change, which clears the choice flag. Mode 7 also ends forced, read and
    // auto skip; when no choice skip runs, those are left alone.
    bool was_on = skip(call).choice;
    if (was_on) {
        set_skip_mode(call.vm, 7);
    }
    return result(call, was_on ? 1 : 0);
}

// The member pointer lets one body serve both the next and the previous mark. The menu is
// refreshed after the mark changes, so the hook sees the new value.
SyscallResult enable(const SyscallArgs& call, bool SkipState::*mark) {
    skip(call).*mark = true;
    refresh_menu(call);
    return result(call, 0);
}

// Reads and clears in one step: after an enable, the first take gives 1 and a second gives 0.
SyscallResult take(const SyscallArgs& call, bool SkipState::*mark) {
    bool was_set = skip(call).*mark;
    skip(call).*mark = false;
    refresh_menu(call);
    return result(call, was_set ? 1 : 0);
}

SyscallResult choice_next_enable(const SyscallArgs& call) {
    return enable(call, &SkipState::next_choice);
}
SyscallResult choice_prev_enable(const SyscallArgs& call) {
    return enable(call, &SkipState::prev_choice);
}
SyscallResult choice_next_take(const SyscallArgs& call) {
    return take(call, &SkipState::next_choice);
}
SyscallResult choice_prev_take(const SyscallArgs& call) {
    return take(call, &SkipState::prev_choice);
}

// The strings are the names the handlers are registered under; a new handler needs a row here to
// enter the table.
constexpr SyscallRegistration kCalls[] = {
    {"skip_is_active", skip_is_active},
    {"skip_set_flags", skip_set_flags},
    {"skip_get_flags", skip_get_flags},
    {"auto_mode_get", auto_mode_get},
    {"auto_ready_set", auto_ready_set},
    {"skip_lock", skip_lock},
    {"skip_unlock", skip_unlock},
    {"is_text_read", is_text_read},
    {"fast_mode_flag_set", fast_mode_flag_set},
    {"choice_skip_start", choice_skip_start},
    {"choice_skip_active", choice_skip_active},
    {"choice_skip_end", choice_skip_end},
    {"choice_next_enable", choice_next_enable},
    {"choice_prev_enable", choice_prev_enable},
    {"choice_next_take", choice_next_take},
    {"choice_prev_take", choice_prev_take},
};

} // namespace

void register_skip_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
