// The state of the thread scheduler: the script clock, the skip flags, event
// handlers, thread ids, frame pacing, the settings it is started with and the
// hooks through which it reaches frames, input and the shell.
#pragma once

#include "vm/script_object.h"
#include "vm/script_thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovrel {

struct Vm;

// Script time: base + (real - base) * factor + offset, or real + offset without a base.
struct ScriptClock {
    uint32_t base = 0;
    int32_t offset = 0;
    double factor = 1.0;
    int32_t now = 0;
    bool turbo = false;
    // The real tick of the last recomputation; turbo ends 500 ms after it.
    uint32_t last_real = 0;
};

struct SkipState {
    bool forced = false;
    bool read = false;
    bool auto_mode = false;
    bool choice = false;
    bool auto_ready = false;
    int32_t lock = 0;
    int32_t fast_mode_ar = 0; // FastModeFlg_AR: what skip mode 1 does
    bool next_choice = false;
    bool prev_choice = false;
};

// Steps of a turn (see run_thread): backward jumps, calls and out-of-line instructions.
inline constexpr uint64_t kDefaultTurnBudget = 100'000;
// What a turn that ran out of its budget counts for on the virtual clock.
inline constexpr uint32_t kBudgetVirtualMs = 10;
// The longest a pass blocks when every thread waits for an event.
inline constexpr uint32_t kMaxIdleMs = 1000;

// Values taken from the env file at start-up.
struct SchedulerSettings {
    int32_t no_update_on_wait0 = 0; // NOUPDATEONWAIT0
    int32_t max_fps = 1000;         // MAX_FPS
    int32_t agg_skip = 0;           // AGGSKIP
    // Steps per turn before the thread is put back in line; 0 = no limit.
    // Bounded by default, so a thread that never waits cannot hold the program.
    uint64_t turn_budget = kDefaultTurnBudget;
    // The platform clock only moves when slept on (headless): a pass in which
    // every thread waited sleeps at least 1 ms so that time goes on.
    bool virtual_clock = false;
};

// Reached through hooks because they live in higher layers; each does nothing
// (or answers no) while unset.
struct SchedulerHooks {
    std::function<bool(Vm&)> display_suspended;
    std::function<void(Vm&)> present_frame;
    // Whether a frame now would change nothing: no sprite moves, animates or
    // fades and nothing waits to be drawn.
    std::function<bool(Vm&)> frame_still;
    // After a frame was due: the full-screen menu reveal check.
    std::function<void(Vm&)> after_frame;
    // Joystick poll and window messages.
    std::function<void(Vm&)> pump;
    // The pending save event and system request: 2 to load a game, 5 for the title, else 0.
    std::function<int(Vm&)> system_requests;
    std::function<void(Vm&)> refresh_watch;
    // Blocks for up to ms of real time, until the next window or input event
    // (sooner for the shell's own times). While unset a pass in which every
    // thread waits sleeps at most 1 ms.
    std::function<void(Vm&, uint32_t ms)> wait_idle;
    // A thread was reset or destroyed: its text output state goes.
    std::function<void(Vm&, ScriptThread&)> thread_released;
    std::function<void(Vm&)> system_end;
    std::function<void(Vm&, int32_t value)> store_fast_mode;
    std::function<void(Vm&)> refresh_choice_menu;
};

// The input state of one pass, as the input subsystem keeps it.
struct InputHooks {
    std::function<void(Vm&)> take_snapshot;
    // Consumes a recent press of the code; true when there was one.
    std::function<bool(Vm&, int code)> take_press;
    std::function<bool(Vm&, int code)> held;
    std::function<bool(Vm&)> caps_lock;
    // A synthesised Caps Lock press that turns the toggle off.
    std::function<void(Vm&)> caps_lock_off;
    std::function<bool(Vm&)> ctrl_held;
    // The Ctrl-key setting that chooses what skip mode 5 does.
    std::function<bool(Vm&)> ctrl_skip_setting;
    // One click-suppression step for the code.
    std::function<void(Vm&, int code)> suppress_click;
};

struct EventHandler {
    int32_t owner = 0;
    bool permanent = false;
    uint32_t event = 0;
    CodePos pos;
};

// Which channels the next reset keeps playing (thread_end_all).
enum class KeepChannels : uint8_t { None, Music, MusicAndSound };

struct Scheduler {
    SchedulerSettings settings;
    SchedulerHooks hooks;
    InputHooks input;
    ScriptClock clock;
    SkipState skip;
    std::vector<EventHandler> handlers; // registration order

    bool ids_seeded = false;
    bool ids_wrapped = false;
    uint32_t id_counter = 0;

    uint32_t frame_counter = 0;
    bool frame_forced = false;
    uint32_t last_frame_real = 0;

    // A thread was stopped at one of its limits since the clock last moved:
    // that took time on the virtual clock too.
    bool runaway_stopped = false;
    // The last run ended in a start-over, at this platform time.
    bool started_over = false;
    uint64_t start_over_ms = 0;

    std::string next_start_script;
    KeepChannels keep_channels = KeepChannels::None;

    // The threads of the running pass, newest first; kept to save an
    // allocation per pass.
    std::vector<ScriptThread*> snapshot;
    // Threads destroyed during a pass stay allocated until the next one, so
    // that the pass's snapshot never sees a reused address.
    std::vector<std::unique_ptr<ScriptThread>> released;
};

} // namespace tovrel
