#include "shell/idle_wait.h"

#include "sound/audio_engine.h"

#include <algorithm>

namespace tovrel {
namespace {

constexpr uint32_t kStreamServiceMs = 100;

void wait_idle(Runtime& rt, uint32_t ms) {
    // Messages of this pass reach the threads in the next one; the debugger
    // link is polled by the pump.
    if (rt.pump.last_dispatched > 0 || !rt.pump.posted.empty() || rt.shell.debugger_attached) {
        ms = 1;
    }
    // While sound plays, the box of a file the streaming thread could not open
    // is shown within one of its services.
    if (has_streams(rt.sound.engine)) {
        ms = std::min(ms, kStreamServiceMs);
    }
    // A controller being polled is read in time, as the passes would read it.
    if (const JoystickState& j = rt.shell.joystick; j.device_mode != 0 && j.polling) {
        ms = std::min(ms, static_cast<uint32_t>(kJoystickPollMs));
    }
    uint64_t since = rt.platform.now_ms() - rt.shell.started_ms;
    auto until = [&](uint64_t at) {
        if (at > since) {
            ms = static_cast<uint32_t>(std::min<uint64_t>(ms, at - since));
        }
    };
    if (rt.next_shot < rt.options.shot_at.size()) {
        until(rt.options.shot_at[rt.next_shot]);
    }
    if (rt.options.run_for_ms != 0) {
        until(rt.options.run_for_ms);
    }
    rt.platform.wait_for_event(ms);
}

} // namespace

void wire_idle_wait(Runtime& rt) {
    rt.vm.sched.hooks.wait_idle = [&rt](Vm&, uint32_t ms) { wait_idle(rt, ms); };
}

} // namespace tovrel
