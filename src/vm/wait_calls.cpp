// The script clock and the waits on time, frames and input.
#include "vm/call_args.h"
#include "vm/script_calls.h"
#include "vm/script_clock.h"
#include "vm/skip_modes.h"
#include "vm/vm.h"

#include <algorithm>
#include <cstdlib>

namespace tovrel {
namespace {

constexpr auto kWaitForever = static_cast<uint32_t>(-1);

// 0 and -1 mean "not waiting yet" and "until the thread winds down"; a time that
// happens to equal one of them is kept as a time already past.
uint32_t as_deadline(int64_t t) {
    // The sum wraps to 32 bits as the clock's own type does: 2147483640 + 10 is kept as
    // -2147483646.
    auto d = static_cast<int32_t>(static_cast<uint32_t>(t));
    return static_cast<uint32_t>(d == 0 || d == -1 ? -2 : d);
}

int32_t deadline_of(const FrameExtras& f) {
    return static_cast<int32_t>(f.wait_deadline);
}

int32_t now(const SyscallArgs& call) {
    return call.vm.sched.clock.now;
}

// The running frame's wait state.
FrameExtras& waits(const SyscallArgs& call) {
    return call.thread.frames.back().extras();
}

// Clearing all three fields matters as much as the result: a deadline left over would make the
// next wait in this frame skip its first pass.
SyscallResult finish(const SyscallArgs& call, int32_t result) {
    FrameExtras& f = waits(call);
    f.wait_deadline = 0;
    f.recheck_deadline = 0;
    f.wait_frames = 0;
    call.push_int(result);
    return SyscallResult::Done;
}

// Waits in clean-up code end at once; the restarted code waits as running code does.
bool running(const ScriptThread& t) {
    return t.wind_down == 0 || t.wind_down == 4;
}

SyscallResult time_get(const SyscallArgs& call) {
    call.push_int(now(call));
    return SyscallResult::Done;
}

SyscallResult time_set_speed(const SyscallArgs& call) {
    clock_set_speed(call.vm.sched.clock, real_tick(call.vm),
                    static_cast<double>(float_arg(call, 1)));
    call.push_int(0);
    return SyscallResult::Done;
}

// Scales amount by the share of duration that has passed. With start 1000, duration 500, amount
// 200 and the clock at 1250, it pushes 200 * 250 / 500 = 100. The distance is capped at duration,
// so the result stops at amount.
SyscallResult time_progress(const SyscallArgs& call) {
    int64_t start = int_arg(call, 1);
    int64_t duration = int_arg(call, 2);
    int64_t amount = int_arg(call, 3);
    // A zero or negative duration counts as complete, which also keeps the division below from
    // dividing by zero.
    if (duration <= 0) {
        call.push_int(static_cast<int32_t>(amount));
        return SyscallResult::Done;
    }
    int64_t passed = std::min(std::abs(now(call) - start), duration);
    call.push_int(static_cast<int32_t>(amount * passed / duration));
    return SyscallResult::Done;
}

// Runs once per pass: the first call stores the deadline in the frame and returns Wait, and later
// calls only test it. Even a wait of 0 therefore takes at least two passes.
SyscallResult time_wait(const SyscallArgs& call) {
    FrameExtras& f = waits(call);
    ScriptClock& clock = call.vm.sched.clock;
    if (f.wait_deadline == 0) {
        int32_t d = int_arg(call, 1);
        if (d >= 0) {
            f.wait_deadline = as_deadline(int64_t{clock.now} + d);
            if (d == 0 && call.vm.sched.settings.no_update_on_wait0 != 0) {
                clock.turbo = true;
            }
        } else if (d == -2) {
            clock.turbo = true;
            // At clock 500 this stores 490, a deadline already past, so the next pass can finish.
            f.wait_deadline = as_deadline(int64_t{clock.now} - 10);
        } else {
            // Other negative times have no deadline; they end only through skipping on thread 0 or
            // when the thread is no longer running normally.
            f.wait_deadline = kWaitForever;
        }
        return SyscallResult::Wait;
    }
    if (running(call.thread)) {
        // Only thread 0's waits give way to skipping.
        bool skipped = call.thread.id == 0 && is_skipping(call.vm);
        if (!skipped &&
            (f.wait_deadline == kWaitForever || before_deadline(clock.now, deadline_of(f)))) {
            return SyscallResult::Wait;
        }
    }
    // Lowers the turbo flag that a wait of 0 or -2 may have raised on its first pass.
    clock.turbo = false;
    return finish(call, 0);
}

SyscallResult time_wait_until(const SyscallArgs& call) {
    FrameExtras& f = waits(call);
    int32_t t = now(call);
    if (f.wait_deadline == 0) {
        int64_t base = int_arg(call, 1);
        int64_t duration = int_arg(call, 2);
        // Keeps a steady beat while the caller is less than ten durations away from base. With
        // base 1000 and duration 50, a clock of 1200 gives the deadline 1050, so lost time is
        // caught up; at 1600 the beat is dropped and the deadline is 1650.
        bool in_rhythm = std::abs(t - base) < 10 * duration;
        f.wait_deadline = as_deadline(duration + (in_rhythm ? base : t));
        return SyscallResult::Wait;
    }
    if (before_deadline(t, deadline_of(f))) {
        return SyscallResult::Wait;
    }
    // Returns the planned deadline rather than the clock, so it can serve as the next base without
    // drift, but never more than 10 behind. For deadline 1050, a clock of 1055 gives 1050 and a
    // clock of 1200 gives 1190.
    return finish(call, std::max(deadline_of(f), t - 10));
}

SyscallResult frame_wait(const SyscallArgs& call) {
    FrameExtras& f = waits(call);
    Scheduler& s = call.vm.sched;
    int32_t t = now(call);
    if (f.wait_deadline == 0) {
        f.wait_deadline = as_deadline(int64_t{t} + 1);
        // Remembers the frame count at the start; the wait needs both a later clock and a changed
        // count.
        f.wait_frames = s.frame_counter;
        // A single argument is taken as no flag.
        if (call.count < 2 || int_arg(call, 2) == 0) {
            s.frame_forced = true;
        }
        return SyscallResult::Wait;
    }
    // While the display is suspended the wait ends here, without needing the frame count to
    // change.
    if (s.hooks.display_suspended && s.hooks.display_suspended(call.vm)) {
        return finish(call, 0);
    }
    int64_t ahead = int64_t{deadline_of(f)} - t;
    // Equality still waits: deadline 501 holds at clock 501 and is past at 502. A distance above
    // kMaxWaitDistance also counts as past, as when the clock has wrapped to negative values.
    if (ahead >= 0 && ahead <= kMaxWaitDistance) {
        return SyscallResult::Wait;
    }
    // No new frame yet, so the deadline moves to one past the current clock and the test repeats.
    if (f.wait_frames == s.frame_counter) {
        f.wait_deadline = as_deadline(int64_t{t} + 1);
        return SyscallResult::Wait;
    }
    return finish(call, 0);
}

// Bits: A 1, B 2, C 4, wheel forward 8, wheel backward 16, code 147 32.
int32_t input_events(const SyscallArgs& call) {
    int32_t bits = 0;
    for (size_t k = 0; k < 3; ++k) {
        if (call.thread.pending_events[k]) {
            bits |= 1 << k;
        }
    }
    if (input_take_press(call.vm, kCodeWheelForward)) {
        bits |= 8;
    }
    if (input_take_press(call.vm, kCodeWheelBackward)) {
        bits |= 16;
    }
    if (input_take_press(call.vm, kCodeExtra)) {
        bits |= 32;
    }
    return bits;
}

SyscallResult input_wait(const SyscallArgs& call) {
    FrameExtras& f = waits(call);
    int32_t t = now(call);
    // The first pass takes wheel and extra presses made earlier so they cannot end this wait.
    // Pending A, B and C events are kept, and the check below can finish at once with them.
    if (f.wait_deadline == 0) {
        for (int code : {kCodeWheelForward, kCodeWheelBackward, kCodeExtra}) {
            input_take_press(call.vm, code);
        }
    } else if (before_deadline(t, deadline_of(f))) {
        return SyscallResult::Wait;
    }
    if (int32_t bits = input_events(call); bits != 0) {
        call.thread.pending_events = {};
        return finish(call, bits);
    }
    // Only a press can end it: the pass may sleep until an event comes in.
    f.wait_deadline = as_deadline(int64_t{t} + 1);
    f.recheck_deadline = f.wait_deadline;
    return SyscallResult::Wait;
}

SyscallResult input_get_events(const SyscallArgs& call) {
    call.push_int(input_events(call));
    return SyscallResult::Done;
}

// Tests the buttons on the first pass too, so it finishes without waiting when none is held.
// Otherwise it looks again each time the short deadline has passed.
SyscallResult input_release_wait(const SyscallArgs& call) {
    FrameExtras& f = waits(call);
    int32_t t = now(call);
    if (f.wait_deadline != 0 && before_deadline(t, deadline_of(f))) {
        return SyscallResult::Wait;
    }
    for (int code : {kCodeLeft, kCodeRight, kCodeMiddle, kCodeExtra}) {
        if (input_held(call.vm, code)) {
            f.wait_deadline = as_deadline(int64_t{t} + 1);
            return SyscallResult::Wait;
        }
    }
    // Drops the events gathered meanwhile, so the press just released does not end a later
    // input_wait.
    call.thread.pending_events = {};
    return finish(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"time_get", time_get},
    {"time_set_speed", time_set_speed},
    {"time_progress", time_progress},
    {"time_wait", time_wait},
    {"time_wait_until", time_wait_until},
    {"frame_wait", frame_wait},
    {"input_wait", input_wait},
    {"input_get_events", input_get_events},
    {"input_release_wait", input_release_wait},
};

} // namespace

void register_wait_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
