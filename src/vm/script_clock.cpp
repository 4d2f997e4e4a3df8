#include "vm/script_clock.h"

#include "vm/vm.h"

namespace tovrel {

uint32_t real_tick(Vm& vm) {
    return static_cast<uint32_t>(vm.boxes.platform.now_ms());
}

int32_t clock_time_at(const ScriptClock& clock, uint32_t real) {
    int64_t t;
    if (clock.base != 0) {
        double scaled = static_cast<double>(real - clock.base) * clock.factor;
        // A factor read from a script may be anything; time never leaves the int range.
        if (!(scaled > -9.0e18 && scaled < 9.0e18)) {
            scaled = 0;
        }
        t = int64_t{clock.base} + static_cast<int64_t>(scaled) + clock.offset;
    } else {
        t = int64_t{real} + clock.offset;
    }
    // The clock wraps as the 32-bit tick does.
    return static_cast<int32_t>(static_cast<uint32_t>(t));
}

void clock_recompute(ScriptClock& clock, uint32_t real) {
    clock.now = clock_time_at(clock, real);
    clock.last_real = real;
}

void clock_set_speed(ScriptClock& clock, uint32_t real, double factor) {
    if (factor == 1.0) {
        clock.offset = static_cast<int32_t>(static_cast<uint32_t>(clock.now) - real);
        clock.base = 0;
    } else {
        clock.base = real == 0 ? 1 : real;
    }
    clock.factor = factor;
}

void clock_reset(ScriptClock& clock, uint32_t real) {
    clock.base = 0;
    clock.offset = 0;
    clock.factor = 1.0;
    clock.turbo = false;
    clock_recompute(clock, real);
}

} // namespace tovrel
