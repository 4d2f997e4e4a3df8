/*
 * Hands out thread ids and keeps the script threads in vm.threads, which owns them. Destroying a
 * thread takes two steps: destroy_thread moves it to sched.released, and free_released_threads
 * later frees it, so a caller's reference outlives the unlinking. reset_run_threads uses both to
 * empty the list before it creates thread 0.
 */
#include "vm/thread_list.h"

#include "base/text_format.h"
#include "vm/event_handlers.h"
#include "vm/interpreter.h"
#include "vm/script_clock.h"

#include <random>

namespace tovrel {
namespace {

constexpr uint32_t kLastCountedId = static_cast<uint32_t>(-3);

bool id_in_use(Vm& vm, uint32_t id) {
    return find_thread(vm, static_cast<int32_t>(id)) != nullptr;
}

} // namespace

ScriptThread* find_thread(Vm& vm, int32_t id) {
    for (auto& t : vm.threads) {
        if (t->id == id) {
            return t.get();
        }
    }
    return nullptr;
}

int32_t next_thread_id(Vm& vm) {
    Scheduler& s = vm.sched;
    if (!s.ids_seeded) {
        std::random_device random;
        // The seed is a multiple of 65536, from 0 to 16385 * 65536 = 1073807360. A seed of 0
        // becomes 1, which keeps id 0 for the thread reset_run_threads makes.
        s.id_counter = (random() % 16386u) * 65536u;
        if (s.id_counter == 0) {
            s.id_counter = 1;
        }
        s.ids_seeded = true;
    }
    for (;;) {
        uint32_t id = s.id_counter++;
        // 0xFFFFFFFD is the last id before the counter returns to 1, so -2, -1 and 0 are skipped.
        // From then on the list is searched for each candidate.
        if (id == kLastCountedId) {
            s.id_counter = 1;
            s.ids_wrapped = true;
        }
        if (!s.ids_wrapped || !id_in_use(vm, id)) {
            return static_cast<int32_t>(id);
        }
    }
}

ScriptThread& create_thread(Vm& vm, int32_t id) {
    auto& t = vm.threads.emplace_back(std::make_unique<ScriptThread>());
    t->id = id;
    return *t;
}

void destroy_thread(Vm& vm, ScriptThread& thread) {
    remove_thread_handlers(vm, thread.id);
    // The hook runs while the thread is still in the list and its children still point to it.
    if (vm.sched.hooks.thread_released) {
        vm.sched.hooks.thread_released(vm, thread);
    }
    for (auto& t : vm.threads) {
        if (t->parent == &thread) {
            t->parent = nullptr;
            t->parent_gone = true;
        }
    }
    thread.destroyed = true;
    thread.wind_down = -1;
    if (vm.current == &thread) {
        vm.current = nullptr;
    }
    for (auto it = vm.threads.begin(); it != vm.threads.end(); ++it) {
        if (it->get() == &thread) {
            // Ownership moves before the erase, so `thread` stays valid for the caller. The return
            // is needed because the erase invalidates the iterator.
            vm.sched.released.push_back(std::move(*it));
            vm.threads.erase(it);
            return;
        }
    }
}

void free_released_threads(Vm& vm) {
    vm.sched.released.clear();
}

void reset_thread(Vm& vm, ScriptThread& thread, CodePos pos, const std::vector<Value>& args) {
    remove_thread_handlers(vm, thread.id);
    if (vm.sched.hooks.thread_released) {
        vm.sched.hooks.thread_released(vm, thread);
    }
    start_thread_at(thread, pos, args);
}

void enter_native_call(Vm& vm, ScriptThread& thread, uint32_t argc, CodePos pos) {
    push_value(thread, int_value(static_cast<int32_t>(argc)));
    if (thread.frames.size() >= kMaxFrames) {
        fail_fatal(vm.boxes, sjis_text("スタックオーバーフロー : ネストが深すぎます"), -1);
    }
    Frame& caller = thread.frames.back();
    uint32_t top = caller.stack_top;
    // The caller gives up the arguments and their count. With top 11 and argc 2 it drops to 8,
    // while the callee's locals start at 11, just above the count.
    caller.stack_top = top - (argc + 1);
    int16_t line = caller.line;
    Frame& callee = thread.frames.emplace_back();
    callee.pos = pos;
    callee.line = line;
    callee.local_base = top;
    callee.stack_top = top;
}

void reset_run_threads(Vm& vm) {
    while (!vm.threads.empty()) {
        destroy_thread(vm, *vm.threads.back());
    }
    free_released_threads(vm);
    remove_transient_handlers(vm);
    ScriptThread& zero = create_thread(vm, 0);
    vm.current = &zero;

    SkipState& s = vm.sched.skip;
    s.forced = s.read = s.auto_mode = s.choice = false;
    s.next_choice = s.prev_choice = false;
    s.lock = 0;
    vm.already_read = false;
    clock_reset(vm.sched.clock, real_tick(vm));
}

} // namespace tovrel
