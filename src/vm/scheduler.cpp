#include "vm/scheduler.h"

#include "vm/interpreter.h"
#include "vm/script_clock.h"
#include "vm/skip_modes.h"
#include "vm/thread_list.h"

#include <algorithm>
#include <cmath>

namespace tovrel {
namespace {

using Snapshot = std::vector<ScriptThread*>;

// Newest first.
const Snapshot& take_snapshot(Vm& vm) {
    Snapshot& s = vm.sched.snapshot;
    s.clear();
    for (auto it = vm.threads.rbegin(); it != vm.threads.rend(); ++it) {
        s.push_back(it->get());
    }
    return s;
}

// The outermost level returned during the turn.
void advance_after_return(ScriptThread& t) {
    t.ended = false;
    switch (t.wind_down) {
    case 0:
        t.wind_down = 1;
        break;
    case 2:
        t.wind_down = 3;
        break;
    case 4:
        t.wind_down = -1;
        break;
    default:
        break; // 1 and 3 return again on the next turn
    }
}

// Frame 0 starts over at the restart position above an argument count of 0.
void restart_thread(ScriptThread& t) {
    uint32_t x = t.frames.back().stack_top;
    while (x + 9 >= t.stack.size()) {
        t.stack.resize(t.stack.size() + 256);
    }
    release(t.stack[x]);
    t.stack[x] = int_value(0);
    t.frames.resize(1);
    Frame& f = t.frames[0];
    f = Frame{};
    f.pos = t.restart;
    f.local_base = x + 1;
    f.stack_top = x + 1;
    t.restart = {};
    t.wind_down = 4;
}

// Frames with a clean-up target continue there, every other frame returns at once.
bool redirect_to_cleanup(ScriptThread& t) {
    bool any = false;
    for (Frame& f : t.frames) {
        if (!f.seen().cleanup_target.empty()) {
            FrameExtras& extras = f.extras();
            f.pos = extras.cleanup_target;
            extras.cleanup_target = {};
            extras.wait_deadline = 0;
            extras.recheck_deadline = 0;
            extras.wait_frames = 0;
            any = true;
        } else {
            f.pos = {};
        }
    }
    return any;
}

void wind_down(Vm& vm, const Snapshot& snapshot) {
    bool any = false;
    for (auto& t : vm.threads) {
        if (t->wind_down == 0 && (t->parent_gone || (t->parent && t->parent->wind_down != 0))) {
            t->wind_down = 1;
            t->parent = nullptr;
            t->parent_gone = false;
        }
        any = any || t->wind_down != 0;
    }
    if (!any) {
        return;
    }
    bool zero_ended = false;
    for (ScriptThread* t : snapshot) {
        if (t->destroyed) {
            continue;
        }
        if (t->wind_down == -1 || t->wind_down == 1) {
            zero_ended = zero_ended || t->id == 0;
        }
        if (t->wind_down == -1) {
            destroy_thread(vm, *t);
            continue;
        }
        if (t->wind_down == 1) {
            t->wind_down = redirect_to_cleanup(*t) ? 2 : 3;
        }
        if (t->wind_down == 3) {
            if (t->restart.empty() || t->frames.empty()) {
                destroy_thread(vm, *t);
            } else {
                restart_thread(*t);
            }
        }
    }
    if (zero_ended) {
        for (auto& t : vm.threads) {
            if (t->wind_down == 0) {
                t->wind_down = 1;
            }
        }
    }
}

uint32_t frame_interval(const SchedulerSettings& s) {
    int32_t fps = std::clamp(s.max_fps, 1, 80);
    return 1000u / static_cast<uint32_t>(fps);
}

// Every n-th frame is drawn while skipping.
uint32_t agg_skip_step(const SchedulerSettings& s) {
    if (s.agg_skip < 1) {
        return 1;
    }
    return s.agg_skip >= 4 ? 4u : static_cast<uint32_t>(s.agg_skip) + 1;
}

bool display_suspended(Vm& vm) {
    return vm.sched.hooks.display_suspended && vm.sched.hooks.display_suspended(vm);
}

// Frame, pump and system requests; a code when the pass must end.
int frame_and_requests(Vm& vm) {
    Scheduler& s = vm.sched;
    bool suspended = display_suspended(vm);
    uint32_t real = real_tick(vm);
    if (!suspended && (s.frame_forced || real - s.last_frame_real >= frame_interval(s.settings))) {
        if (!s.skip.choice) {
            uint32_t n = agg_skip_step(s.settings);
            bool draw = n == 1 || !is_skipping(vm) || s.frame_counter % n == 0;
            if (draw && s.hooks.present_frame) {
                s.hooks.present_frame(vm);
            }
        }
        ++s.frame_counter;
        s.frame_forced = false;
        s.last_frame_real = real;
        if (s.hooks.after_frame) {
            s.hooks.after_frame(vm);
        }
    }
    if (s.hooks.pump) {
        s.hooks.pump(vm);
    }
    if (!suspended && s.hooks.system_requests) {
        int code = s.hooks.system_requests(vm);
        if (code == kSchedulerLoadGame || code == kSchedulerStartOver) {
            return code;
        }
    }
    return 0;
}

bool target_beyond(const Frame& f, const CodePos& target) {
    return !target.empty() && !f.pos.empty() && target.object == f.pos.object &&
           target.offset > f.pos.offset;
}

// Presses of the pass go to the threads' pending flags and move frames to their targets.
void deliver_clicks(Vm& vm) {
    if (vm.sched.input.take_snapshot) {
        vm.sched.input.take_snapshot(vm);
    }
    const std::array<bool, 3> pressed = {input_take_press(vm, kCodeLeft),
                                         input_take_press(vm, kCodeRight),
                                         input_take_press(vm, kCodeMiddle)};
    bool any_press = pressed[0] || pressed[1] || pressed[2];
    int skipping = -1; // asked once, when first needed
    auto skip_now = [&] {
        if (skipping < 0) {
            skipping = is_skipping(vm) ? 1 : 0;
        }
        return skipping == 1;
    };
    for (auto& t : vm.threads) {
        for (size_t k = 0; k < 3; ++k) {
            if (pressed[k]) {
                t->pending_events[k] = true;
            }
        }
        if (!any_press && !skip_now()) {
            continue;
        }
        for (size_t i = 0; i < t->frames.size(); ++i) {
            Frame& f = t->frames[i];
            const std::array<CodePos, 3>& targets = f.seen().event_targets;
            CodePos target;
            if ((pressed[0] || skip_now()) && target_beyond(f, targets[0])) {
                target = targets[0];
            } else if (pressed[1] && target_beyond(f, targets[1])) {
                target = targets[1];
            } else if (pressed[2] && target_beyond(f, targets[2])) {
                target = targets[2];
            } else {
                continue;
            }
            f.pos = target;
            FrameExtras& extras = f.extras();
            extras.event_targets = {};
            extras.wait_deadline = 0;
            extras.recheck_deadline = 0;
            extras.wait_frames = 0;
            if (i + 1 == t->frames.size()) {
                t->pending_events = {};
            }
        }
    }
}

uint32_t sleep_time(Vm& vm) {
    if (is_skipping(vm)) {
        return 0;
    }
    int32_t now = vm.sched.clock.now;
    int64_t nearest = 1;
    for (auto& t : vm.threads) {
        if (t->frames.empty()) {
            continue;
        }
        auto deadline = static_cast<int32_t>(t->frames.back().seen().wait_deadline);
        if (deadline == 0) {
            return 0;
        }
        if (deadline != -1) {
            nearest = std::min(nearest, int64_t{deadline} - now);
        }
    }
    return nearest > 0 ? static_cast<uint32_t>(nearest) : 0;
}

// Real milliseconds until the script clock has gone on by ahead (fewer when
// unsure: waking early only costs a pass); 0 when the clock stands still.
int64_t real_ms_for(const ScriptClock& clock, int64_t ahead) {
    if (clock.base == 0 || clock.factor == 1.0) {
        return ahead;
    }
    if (!(clock.factor > 0.0) || !std::isfinite(clock.factor)) {
        return 0;
    }
    return static_cast<int64_t>(std::floor(static_cast<double>(ahead) / clock.factor));
}

// When every thread waits (and nothing skips): how long the pass may block before anything but an
// event could change (the earliest deadline, the next frame that would show
// something), at most kMaxIdleMs. 0 when the usual short sleep applies.
uint32_t idle_time(Vm& vm, uint32_t real) {
    Scheduler& s = vm.sched;
    if (!s.hooks.wait_idle || !s.hooks.frame_still || s.frame_forced) {
        return 0;
    }
    int64_t nearest = kMaxIdleMs;
    for (auto& t : vm.threads) {
        if (t->frames.empty()) {
            continue;
        }
        const FrameExtras& f = t->frames.back().seen();
        auto deadline = static_cast<int32_t>(f.wait_deadline);
        if (deadline == 0) {
            return 0;
        }
        if (deadline == -1 || f.wait_deadline == f.recheck_deadline) {
            continue;
        }
        int64_t ahead = int64_t{deadline} - s.clock.now;
        if (ahead <= 0 || ahead > kMaxWaitDistance) {
            return 0; // ends on the next pass
        }
        nearest = std::min(nearest, real_ms_for(s.clock, ahead));
    }
    if (!display_suspended(vm) && !s.hooks.frame_still(vm)) {
        int64_t due = int64_t{s.last_frame_real} + frame_interval(s.settings) - real;
        nearest = std::min(nearest, due);
    }
    return nearest > 1 ? static_cast<uint32_t>(nearest) : 0;
}

// The frames that fell due while the pass blocked on a still picture count as
// drawn, as they would have been by passes every millisecond.
void count_still_frames(Vm& vm) {
    Scheduler& s = vm.sched;
    uint32_t interval = frame_interval(s.settings);
    uint32_t passed = real_tick(vm) - s.last_frame_real;
    if (passed == 0) {
        return;
    }
    uint32_t frames = (passed - 1) / interval;
    s.frame_counter += frames;
    s.last_frame_real += frames * interval;
}

// Sleeps the pass's ms, or blocks longer when nothing but time or an event can
// change what the threads wait for.
void sleep_or_block(Vm& vm, uint32_t ms) {
    Scheduler& s = vm.sched;
    uint32_t real = real_tick(vm);
    uint32_t idle = idle_time(vm, real);
    if (idle <= ms) {
        vm.boxes.platform.sleep_ms(ms);
        return;
    }
    bool still = !display_suspended(vm) && s.hooks.frame_still(vm);
    s.hooks.wait_idle(vm, idle);
    if (still) {
        count_still_frames(vm);
    }
}

} // namespace

int scheduler_pass(Vm& vm) {
    Scheduler& s = vm.sched;
    free_released_threads(vm);
    uint32_t real = real_tick(vm);
    if (!s.clock.turbo) {
        clock_recompute(s.clock, real);
    } else if (auto drift = static_cast<int32_t>(real - s.clock.last_real);
               drift > 500 || drift < -500) {
        // Turbo holds the clock still for at most half a second of real time.
        s.clock.turbo = false;
    }

    const Snapshot& snapshot = take_snapshot(vm);
    if (snapshot.empty()) {
        return kSchedulerStartOver;
    }
    bool progressed = false;
    bool out_of_budget = false;
    for (ScriptThread* t : snapshot) {
        if (t->destroyed) {
            continue;
        }
        Yield y = run_thread(vm, *t, s.settings.turn_budget);
        progressed = progressed || y != Yield::Waiting;
        out_of_budget = out_of_budget || y == Yield::Budget;
        if (t->ended) {
            advance_after_return(*t);
        }
        if (t->frames.empty()) {
            t->wind_down = -1;
        }
        int code = y == Yield::LoadRequested ? kSchedulerLoadGame
                   : y == Yield::End         ? kSchedulerStartOver
                                             : 0;
        if (t->wind_down < 0) {
            if (t->id == 0) {
                code = kSchedulerStartOver;
            }
            destroy_thread(vm, *t);
        }
        if (code != 0) {
            return code;
        }
    }

    wind_down(vm, snapshot);

    if (!s.clock.turbo) {
        if (int code = frame_and_requests(vm); code != 0) {
            return code;
        }
    }
    if (vm.threads.empty()) {
        return kSchedulerStartOver;
    }
    deliver_clicks(vm);
    if (s.clock.turbo) {
        return 0;
    }
    if (s.hooks.refresh_watch) {
        s.hooks.refresh_watch(vm);
    }
    uint32_t ms = sleep_time(vm);
    // Only when every thread waits for a time to come (never while skipping).
    bool may_block = ms > 0;
    // The virtual clock moves on as real time would have: a little when every
    // thread waited, more when a thread ran a whole budget without waiting.
    if (s.settings.virtual_clock && (out_of_budget || s.runaway_stopped)) {
        ms = std::max(ms, kBudgetVirtualMs);
        may_block = false;
    } else if (ms == 0 && s.settings.virtual_clock && !progressed) {
        ms = 1;
    }
    s.runaway_stopped = false;
    if (may_block) {
        sleep_or_block(vm, ms);
    } else if (ms > 0) {
        vm.boxes.platform.sleep_ms(ms);
    }
    return 0;
}

int run_scheduler(Vm& vm) {
    Scheduler& s = vm.sched;
    for (;;) {
        if (int code = scheduler_pass(vm); code != 0) {
            // A main function that ends at once starts over for ever: the
            // second start-over at the same time lets time pass and the
            // window hear its messages.
            uint64_t now = vm.boxes.platform.now_ms();
            bool again = code == kSchedulerStartOver && s.started_over && s.start_over_ms == now;
            s.started_over = code == kSchedulerStartOver;
            s.start_over_ms = now;
            if (again) {
                if (s.settings.virtual_clock) {
                    vm.boxes.platform.sleep_ms(s.runaway_stopped ? kBudgetVirtualMs : 1);
                }
                if (s.hooks.pump) {
                    s.hooks.pump(vm);
                }
            }
            s.runaway_stopped = false;
            return code;
        }
    }
}

} // namespace tovrel
