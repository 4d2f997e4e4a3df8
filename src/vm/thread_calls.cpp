// Creating, ending and restarting script threads.
#include "base/text_format.h"
#include "vm/call_args.h"
#include "vm/interpreter.h"
#include "vm/script_calls.h"
#include "vm/script_loader.h"
#include "vm/thread_list.h"

namespace tovrel {
namespace {

SyscallResult create(const SyscallArgs& call, bool child) {
    // Argument 1 is the function's hash. One with its top bit set arrives as a negative integer,
    // and the cast restores the same 32 bits.
    CodePos pos = require_function(call.vm, static_cast<uint32_t>(int_arg(call, 1)));
    // These copies hold no references of their own, so they count on the arguments staying on the
    // caller's stack until the new thread has been started.
    std::vector<Value> args = args_from(call, 2);
    ScriptThread& t = create_thread(call.vm, next_thread_id(call.vm));
    start_thread_at(t, pos, args);
    if (child) {
        t.parent = &call.thread;
    }
    call.push_int(t.id);
    return SyscallResult::Done;
}

SyscallResult thread_create(const SyscallArgs& call) {
    return create(call, false);
}

SyscallResult thread_create_child(const SyscallArgs& call) {
    return create(call, true);
}

// Marks the calling thread too, and ends its turn. Threads whose wind_down is already set keep
// their value, so a second call does not restart their ending.
void end_running_threads(const SyscallArgs& call) {
    for (auto& t : call.vm.threads) {
        if (t->wind_down == 0) {
            t->wind_down = 1;
        }
    }
    *call.yield = Yield::Yielded;
}

SyscallResult thread_end(const SyscallArgs& call) {
    // Without an argument the calling thread ends itself. Thread 0 is refused below in both forms.
    int32_t id = call.count >= 1 ? int_arg(call, 1) : call.thread.id;
    if (id == 0) {
        report(call.vm, sjis_text("thread(0)の終了には$system_end()を使用してください"));
        call.push_int(0);
        return SyscallResult::Done;
    }
    ScriptThread* t = find_thread(call.vm, id);
    // A thread not yet ending gets 1. If it is already ending and is the caller itself, it gets
    // -1. An unknown id, or another thread already ending, changes nothing and the caller keeps
    // its turn. The result is 0 in each case.
    if (t && t->wind_down == 0) {
        t->wind_down = 1;
        *call.yield = Yield::Yielded;
    } else if (t == &call.thread) {
        t->wind_down = -1;
        *call.yield = Yield::Yielded;
    }
    call.push_int(0);
    return SyscallResult::Done;
}

SyscallResult thread_exists(const SyscallArgs& call) {
    call.push_int(find_thread(call.vm, int_arg(call, 1)) ? 1 : 0);
    return SyscallResult::Done;
}

SyscallResult thread_end_all(const SyscallArgs& call) {
    int32_t flag = int_arg(call, 1);
    // A positive flag keeps music and sound, a negative one just the music, and 0 or a missing
    // argument keeps neither. It is set before the threads are marked.
    call.vm.sched.keep_channels = flag > 0   ? KeepChannels::MusicAndSound
                                  : flag < 0 ? KeepChannels::Music
                                             : KeepChannels::None;
    end_running_threads(call);
    call.push_int(0);
    return SyscallResult::Done;
}

// The name is copied, since the argument's bytes belong to a stack that is about to be wound down.
// Unlike set_start_script, this call does not shorten it and ends the running threads.
SyscallResult restart_with_script(const SyscallArgs& call) {
    call.vm.sched.next_start_script = std::string(text_arg(call, 1));
    end_running_threads(call);
    call.push_int(0);
    return SyscallResult::Done;
}

// The name (259 bytes at most, as the start-up's buffer holds) that the next
// start loads instead of "start"; the result counts the terminator.
SyscallResult set_start_script(const SyscallArgs& call) {
    constexpr size_t kNameBytes = 259;
    // A name of 300 bytes is stored as its first 259 and the result is 260; a missing argument
    // stores an empty name and gives 1. The running threads go on.
    std::string name(text_arg(call, 1).substr(0, kNameBytes));
    call.vm.sched.next_start_script = name;
    call.push_int(static_cast<int32_t>(name.size()) + 1);
    return SyscallResult::Done;
}

// Just records the position in the calling thread; execution goes on after the call.
SyscallResult thread_set_restart(const SyscallArgs& call) {
    call.thread.restart = require_function(call.vm, static_cast<uint32_t>(int_arg(call, 1)));
    call.push_int(0);
    return SyscallResult::Done;
}

SyscallResult system_end(const SyscallArgs& call) {
    // With no hook set the process ends here with code 0. The hook call below counts on
    // exit_process not returning, as calling an empty hook would throw.
    if (!call.vm.sched.hooks.system_end) {
        call.vm.boxes.platform.exit_process(0);
    }
    call.vm.sched.hooks.system_end(call.vm);
    call.push_int(0);
    return SyscallResult::Done;
}

constexpr SyscallRegistration kCalls[] = {
    {"thread_create", thread_create},
    {"thread_create_child", thread_create_child},
    {"thread_end", thread_end},
    {"thread_exists", thread_exists},
    {"thread_end_all", thread_end_all},
    {"restart_with_script", restart_with_script},
    {"set_start_script", set_start_script},
    {"thread_set_restart", thread_set_restart},
    {"system_end", system_end},
};

} // namespace

void register_thread_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
