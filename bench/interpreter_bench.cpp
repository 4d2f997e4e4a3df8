// The interpreter against Lua 5.4 on the same four programs, Lua's loops both as
// the bytecode's jumps spell them (repeat ... until) and as numeric for: a local integer
// loop, a global variable loop, string concatenation and recursive calls.
#include "peer_ratio.h"
#include "script_machine.h"
#include "storage/name_hash.h"
#include "vm/interpreter.h"
#include "vm/script_loader.h"

#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {
using namespace tovrel;

// Times the same small programs on the script machine and on Lua. This text is loaded when a
// Machine is built and kLua when a Lua is built, both before the timed loops; each iteration then
// starts one function by name and runs it to its end. The results of the two sides are not
// compared, so a changed loop count or body here must be matched in kLua by hand. The loops test
// after the body with i already raised, so the limit is the number of passes: 10000000 for the
// integer loops, 100000 for concat.
constexpr const char* kScript = R"(
.function $local_add@GLOBAL
    locals i:int s:int
loop:
    load _i
    addset.pop _s
    load ++_i
    push 10000000
    lt
    jt loop
    load _s
    ret

.function $global_add@GLOBAL
    locals i:int
    push 0
    set.pop @g
gloop:
    push 1
    addset.pop @g
    load ++_i
    push 10000000
    lt
    jt gloop
    load @g
    ret

.function $concat@GLOBAL
    locals a:str b:str c:str i:int
    spush "abcdefgh"
    sset.pop _a
    spush "ijklmnop"
    sset.pop _b
cloop:
    load _a:str
    load _b:str
    sadd
    sset.pop _c
    load ++_i
    push 100000
    lt
    jt cloop
    load _c:str
    ret

.function $fib@GLOBAL
    params n:int
    load _n
    push 2
    lt
    jf recurse
    load _n
    ret
recurse:
    load _n
    push 1
    sub
    call $fib@GLOBAL 1
    load _n
    push 2
    sub
    call $fib@GLOBAL 1
    add
    ret

.function $fib27@GLOBAL
    push 27
    call $fib@GLOBAL 1
    ret
)";

// The numeric loops make as many passes as the repeat loops: 0 to 9999999 is 10000000. fib is
// local, so its recursion does not go through the global table; fib27 must be global because
// Lua::run looks functions up there. One fib27 makes 635621 calls of fib.
constexpr const char* kLua = R"(
function local_add()
    local i, s = 0, 0
    repeat s = s + i; i = i + 1 until not (i < 10000000)
    return s
end
function global_add()
    g = 0
    local i = 0
    repeat g = g + 1; i = i + 1 until not (i < 10000000)
    return g
end
function concat()
    local a, b, c = "abcdefgh", "ijklmnop", ""
    local i = 0
    repeat c = a .. b; i = i + 1 until not (i < 100000)
    return c
end
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function fib27() return fib(27) end

-- The same loops as a Lua programmer writes them: numeric for.
function local_add_for()
    local s = 0
    for i = 0, 10000000 - 1 do s = s + i end
    return s
end
function global_add_for()
    g = 0
    for i = 0, 10000000 - 1 do g = g + 1 end
    return g
end
function concat_for()
    local a, b, c = "abcdefgh", "ijklmnop", ""
    for i = 1, 100000 do c = a .. b end
    return c
end
)";

struct Machine : ScriptMachine {
    Machine() : ScriptMachine(kScript) { vm.threads.push_back(std::make_unique<ScriptThread>()); }
    int32_t run(const char* function) {
        // Every run reuses thread 0, which the constructor adds, so start_thread_at must come
        // first to put it at the function's beginning.
        ScriptThread& t = *vm.threads[0];
        start_thread_at(t, find_function(vm, name_hash(function)), {});
        run_thread(vm, t);
        return top_value(t).i;
    }
    // As the program runs scripts: turns of the default budget.
    int32_t run_budgeted(const char* function) {
        ScriptThread& t = *vm.threads[0];
        start_thread_at(t, find_function(vm, name_hash(function)), {});
        // Yield::Budget means the turn ran out with the function unfinished, so the same thread is
        // continued; any other yield ends the loop. The cost of leaving and re-entering run_thread
        // is thus part of the time.
        while (run_thread(vm, t, kDefaultTurnBudget) == Yield::Budget) {
        }
        return top_value(t).i;
    }
};

struct Lua {
    Lua() : state(luaL_newstate()) {
        luaL_openlibs(state);
        // On failure Lua leaves its message on top of the stack, which is what gets printed before
        // the abort.
        if (luaL_dostring(state, kLua) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(state, -1));
            std::abort();
        }
    }
    ~Lua() { lua_close(state); }
    void run(const char* function) {
        // The call takes the function off the stack and leaves exactly one result, and the pop
        // removes it, so the stack does not grow over the iterations.
        lua_getglobal(state, function);
        lua_call(state, 0, 1);
        lua_pop(state, 1);
    }
    lua_State* state;
};

void ours(benchmark::State& state, const char* function) {
    Machine machine;
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine.run(function));
    }
}

void ours_budgeted(benchmark::State& state, const char* function) {
    Machine machine;
    for (auto _ : state) {
        benchmark::DoNotOptimize(machine.run_budgeted(function));
    }
}

void lua(benchmark::State& state, const char* function) {
    Lua peer;
    for (auto _ : state) {
        peer.run(function);
    }
}

// The part of the name before the slash groups the rows of the ratio table, and "ours" is the side
// the others are measured against. "ours_budgeted" therefore appears as a peer, its ratio showing
// what the turns cost.
BENCHMARK_CAPTURE(ours, local_add, "$local_add@GLOBAL")
    ->Name("BM_local_add/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours_budgeted, local_add, "$local_add@GLOBAL")
    ->Name("BM_local_add/ours_budgeted")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lua, local_add, "local_add")
    ->Name("BM_local_add/lua")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, global_add, "$global_add@GLOBAL")
    ->Name("BM_global_add/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lua, global_add, "global_add")
    ->Name("BM_global_add/lua")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, concat, "$concat@GLOBAL")
    ->Name("BM_concat/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lua, concat, "concat")->Name("BM_concat/lua")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, fib27, "$fib27@GLOBAL")
    ->Name("BM_fib27/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours_budgeted, fib27, "$fib27@GLOBAL")
    ->Name("BM_fib27/ours_budgeted")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lua, fib27, "fib27")->Name("BM_fib27/lua")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lua, local_add_for, "local_add_for")
    ->Name("BM_local_add/lua_for")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lua, global_add_for, "global_add_for")
    ->Name("BM_global_add/lua_for")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lua, concat_for, "concat_for")
    ->Name("BM_concat/lua_for")
    ->Unit(benchmark::kMillisecond);

} // namespace

TOVREL_BENCHMARK_MAIN_WITH_RATIOS();
