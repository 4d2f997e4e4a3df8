// One scheduler pass over 1, 10 and 100 waiting threads, and one system-call
// dispatch from a script loop against Lua 5.4 calling a C function (from a
// repeat loop as the bytecode spells it and from a numeric for).
#include "peer_ratio.h"
#include "script_machine.h"
#include "storage/name_hash.h"
#include "vm/interpreter.h"
#include "vm/scheduler.h"
#include "vm/script_calls.h"
#include "vm/script_loader.h"
#include "vm/thread_list.h"

#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {
using namespace tovrel;

// Has to equal the 1000000 written in both scripts below, whose text cannot refer to it, or the
// reported calls per second would be wrong.
constexpr int kCallsPerRun = 1'000'000;

// The loop in $dispatch tests after its body: it calls, drops the result, raises the counter and
// jumps back while it is below 1000000. The call is thus made exactly 1,000,000 times, and the
// count is left for the caller to read.
constexpr const char* kScript = R"(
.function $waiter@GLOBAL
    push -1
    sys.void time_wait 1
    ret

.function $dispatch@GLOBAL
    locals i:int
loop:
    sys time_get 0
    pop
    load ++_i
    push 1000000
    lt
    jt loop
    load _i
    ret
)";

constexpr const char* kLua = R"(
function dispatch()
    local i = 0
    repeat clock_get(); i = i + 1 until not (i < 1000000)
    return i
end
-- The same loop as a Lua programmer writes it.
function dispatch_for()
    for i = 1, 1000000 do clock_get() end
    return 1000000
end
)";

// The base class has already loaded the script when this body runs. The benches take threads[0]
// straight after it.
struct Machine : ScriptMachine {
    Machine() : ScriptMachine(kScript) {
        register_vm_calls(vm.syscalls);
        vm.sched.settings.virtual_clock = true;
        reset_run_threads(vm);
    }
};

void BM_scheduler_pass(benchmark::State& state) {
    Machine m;
    CodePos waiter = find_function(m.vm, name_hash("$waiter@GLOBAL"));
    start_thread_at(*m.vm.threads[0], waiter, {});
    // Starts at 1 because threads[0] already runs the waiter: an argument of 10 creates nine more.
    for (int64_t i = 1; i < state.range(0); ++i) {
        start_thread_at(create_thread(m.vm, next_thread_id(m.vm)), waiter, {});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scheduler_pass(m.vm));
    }
    state.counters["threads"] = static_cast<double>(m.vm.threads.size());
}
BENCHMARK(BM_scheduler_pass)->Arg(1)->Arg(10)->Arg(100);

void dispatch_ours(benchmark::State& state) {
    Machine m;
    ScriptThread& t = *m.vm.threads[0];
    CodePos loop = find_function(m.vm, name_hash("$dispatch@GLOBAL"));
    for (auto _ : state) {
        // The thread is started afresh at the function's entry for each iteration, since the
        // previous run has finished it.
        start_thread_at(t, loop, {});
        run_thread(m.vm, t);
        benchmark::DoNotOptimize(top_value(t).i);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

// Pushes a constant, so the time is that of the call itself. The return value tells Lua how many
// results were pushed.
int lua_clock_get(lua_State* l) {
    lua_pushinteger(l, 0);
    return 1;
}

void dispatch_lua(benchmark::State& state, const char* function) {
    lua_State* l = luaL_newstate();
    luaL_openlibs(l);
    lua_register(l, "clock_get", lua_clock_get);
    if (luaL_dostring(l, kLua) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(l, -1));
        std::abort();
    }
    for (auto _ : state) {
        // The lookup by name happens once per million calls, so it hardly weighs on the result.
        // The pop below keeps the Lua stack from growing with each iteration.
        lua_getglobal(l, function);
        lua_call(l, 0, 1);
        lua_pop(l, 1);
    }
    lua_close(l);
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

BENCHMARK(dispatch_ours)->Name("BM_dispatch_1M/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dispatch_lua, repeat, "dispatch")
    ->Name("BM_dispatch_1M/lua")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dispatch_lua, for, "dispatch_for")
    ->Name("BM_dispatch_1M/lua_for")
    ->Unit(benchmark::kMillisecond);

} // namespace

TOVREL_BENCHMARK_MAIN_WITH_RATIOS();
