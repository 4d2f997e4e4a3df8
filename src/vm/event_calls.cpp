// Registering event handlers and raising events from scripts.
#include "storage/name_hash.h"
#include "vm/call_args.h"
#include "vm/event_handlers.h"
#include "vm/script_calls.h"
#include "vm/script_loader.h"
#include "vm/thread_list.h"

namespace tovrel {
namespace {

uint32_t event_arg(const SyscallArgs& call, int k) {
    return name_hash(text_arg(call, k));
}

SyscallResult add(const SyscallArgs& call, bool first) {
    CodePos pos = require_function(call.vm, static_cast<uint32_t>(int_arg(call, 2)));
    add_event_handler(call.vm, call.thread.id, event_arg(call, 1), pos, first);
    call.push_int(0);
    return SyscallResult::Done;
}

SyscallResult event_add(const SyscallArgs& call) {
    return add(call, false);
}

SyscallResult event_add_first(const SyscallArgs& call) {
    return add(call, true);
}

SyscallResult event_remove(const SyscallArgs& call) {
    // A function that no file defines has no handler to remove: no lookup report.
    CodePos pos = find_function(call.vm, static_cast<uint32_t>(int_arg(call, 2)));
    if (!pos.empty()) {
        remove_event_handler(call.vm, call.thread.id, event_arg(call, 1), pos);
    }
    call.push_int(0);
    return SyscallResult::Done;
}

// The event's arguments outlive the caller's stack entries, which go first, so
// that a handler raised into the calling thread runs above the call's result.
struct TakenArgs {
    explicit TakenArgs(std::vector<Value> v) : values(std::move(v)) {
        for (const Value& a : values) {
            retain(a);
        }
    }
    TakenArgs(const TakenArgs&) = delete;
    TakenArgs& operator=(const TakenArgs&) = delete;
    ~TakenArgs() {
        for (Value& a : values) {
            release(a);
        }
    }
    std::vector<Value> values;
};

SyscallResult event_raise(const SyscallArgs& call) {
    uint32_t event = event_arg(call, 1);
    TakenArgs args(args_from(call, 2));
    finish_in_place(call, 0);
    raise_event(call.vm, event, args.values);
    return SyscallResult::Transferred;
}

SyscallResult event_raise_thread(const SyscallArgs& call) {
    int32_t id = int_arg(call, 1);
    uint32_t event = event_arg(call, 2);
    TakenArgs args(args_from(call, 3));
    finish_in_place(call, 0);
    ScriptThread* target = id == -1 ? &call.thread : find_thread(call.vm, id);
    if (target) {
        raise_event_in(call.vm, *target, event, args.values);
    }
    return SyscallResult::Transferred;
}

constexpr SyscallRegistration kCalls[] = {
    {"event_add", event_add},
    {"event_add_first", event_add_first},
    {"event_remove", event_remove},
    {"event_raise", event_raise, true},
    {"event_raise_thread", event_raise_thread, true},
};

} // namespace

void register_event_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
