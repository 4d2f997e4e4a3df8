// The script clock: every time a script sees, in milliseconds, scaled and
// shifted from the platform's tick.
#pragma once

#include "vm/scheduler_state.h"

#include <cstdint>

namespace tovrel {

struct Vm;

// The platform tick, cut to the 32 bits the clock works in.
uint32_t real_tick(Vm& vm);

int32_t clock_time_at(const ScriptClock& clock, uint32_t real);
void clock_recompute(ScriptClock& clock, uint32_t real);
// Factor 1.0 folds the elapsed scaled time into the offset; any other factor
// scales from now on.
void clock_set_speed(ScriptClock& clock, uint32_t real, double factor);
// Base 0, offset 0, factor 1.0, turbo off.
void clock_reset(ScriptClock& clock, uint32_t real);

// Distances beyond this end a wait at once (12 hours).
inline constexpr int64_t kMaxWaitDistance = 43'200'000;

// Whether a wait for deadline still runs at now: before it and within 12 hours.
inline bool before_deadline(int32_t now, int32_t deadline) {
    int64_t ahead = int64_t{deadline} - now;
    return ahead > 0 && ahead <= kMaxWaitDistance;
}

} // namespace tovrel
