// A machine with every script-machine call, a scheduler on the virtual clock
// and input that tests press and hold.
#pragma once

#include "vm/scheduler.h"
#include "vm/script_calls.h"
#include "vm/skip_modes.h"
#include "vm/thread_list.h"
#include "vm_fixture.h"

#include <climits>
#include <cstdio>
#include <set>

namespace tovrel::test {

class SchedulerTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        register_vm_calls(vm.syscalls);
        // Script time starts away from 0, which waits read as "not waiting".
        platform.sleep_ms(1000);
        Scheduler& s = vm.sched;
        s.settings.virtual_clock = true;
        s.input.take_press = [this](Vm&, int code) { return presses.erase(code) > 0; };
        s.input.held = [this](Vm&, int code) { return held.count(code) > 0; };
        s.input.caps_lock = [this](Vm&) { return caps_lock; };
        s.input.caps_lock_off = [this](Vm&) {
            caps_lock = false;
            ++caps_lock_offs;
        };
        s.hooks.present_frame = [this](Vm&) { ++frames; };
        s.hooks.pump = [this](Vm&) { ++pumps; };
    }

    // Loads source as the script NAME and starts thread 0 afresh at the function.
    void start(const std::string& source, const std::string& function = "$main@GLOBAL",
               const std::string& name = "game") {
        load(name, source);
        reset_run_threads(vm);
        start_thread_at(*vm.threads[0], require_function(vm, name_hash(function)), {});
    }

    int pass() { return scheduler_pass(vm); }

    // Passes until one returns a code (that code) or the limit is reached (0).
    int passes(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (int code = pass(); code != 0) {
                return code;
            }
        }
        return 0;
    }

    int32_t now() const { return vm.sched.clock.now; }

    // A global integer, or INT_MIN when it was never set.
    int32_t global(const std::string& name) {
        Value* v = vm.globals.find(name_hash(name + "@GLOBAL"));
        return v ? v->i : INT_MIN;
    }

    // The instruction that pushes a function's hash.
    static std::string push_fn(const std::string& name) {
        char text[32];
        std::snprintf(text, sizeof text, "push 0x%08X", name_hash(name));
        return text;
    }

    std::set<int> presses;
    std::set<int> held;
    bool caps_lock = false;
    int caps_lock_offs = 0;
    int frames = 0;
    int pumps = 0;
};

} // namespace tovrel::test
