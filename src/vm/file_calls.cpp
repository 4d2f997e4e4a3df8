// Loading script files and entering them: calls that return to the caller and
// jumps that start the thread over.
#include "storage/name_hash.h"
#include "vm/call_args.h"
#include "vm/script_calls.h"
#include "vm/script_loader.h"
#include "vm/thread_list.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tovrel {
namespace {

// Empty when the file cannot be loaded; callers then finish with 0 instead of entering anything.
std::optional<CodePos> entry_of_file(const SyscallArgs& call) {
    std::string name(text_arg(call, 1));
    ScriptObject* object = load_script_object(call.vm, name);
    if (!object) {
        return std::nullopt;
    }
    return entry_of(call.vm, *object, name);
}

// The loaded file's own definition first, then the usual search.
CodePos function_in_file(const SyscallArgs& call, uint32_t hash) {
    std::string name(text_arg(call, 1));
    // A file that fails to load does not end the call: the hash is then looked for like that of
    // any other function.
    if (ScriptObject* object = load_script_object(call.vm, name)) {
        for (const TvoFunction& f : object->functions) {
            if (f.hash == hash) {
                return {object, f.offset};
            }
        }
    }
    return require_function(call.vm, hash);
}

// Calls pos with the arguments after the first `leading` ones, as a script call
// of the instruction's form would.
SyscallResult call_with_rest(const SyscallArgs& call, CodePos pos, int leading) {
    // The mode belongs to the calling frame and must be set before the callee's frame lies above
    // it. A call used as an expression keeps the result, a statement drops it.
    call.thread.frames.back().result_mode = call.expression ? ResultMode::Keep : ResultMode::Drop;
    // Argument 1 is on top of the stack, so popping removes the leading ones first. With 5
    // arguments and leading 2, two are popped and the callee gets 3; with a count of 1, one is
    // popped and it gets none.
    int taken = std::min(leading, call.count);
    for (int i = 0; i < taken; ++i) {
        pop_value(call.thread);
    }
    enter_native_call(call.vm, call.thread, static_cast<uint32_t>(call.count - taken), pos);
    return SyscallResult::Transferred;
}

SyscallResult jump_with_rest(const SyscallArgs& call, CodePos pos) {
    // The arguments are collected before reset_thread runs, while the old stack still holds them.
    // Argument 1 named the target, so the rest start at 2.
    reset_thread(call.vm, call.thread, pos, args_from(call, 2));
    *call.yield = Yield::Yielded;
    return SyscallResult::Transferred;
}

// The file name is the one leading argument; what follows it goes to the file's entry code.
SyscallResult load_library(const SyscallArgs& call) {
    std::optional<CodePos> entry = entry_of_file(call);
    if (!entry) {
        finish_in_place(call, 0);
        return SyscallResult::Transferred;
    }
    return call_with_rest(call, *entry, 1);
}

SyscallResult call_file_function(const SyscallArgs& call) {
    CodePos pos = function_in_file(call, static_cast<uint32_t>(int_arg(call, 2)));
    return call_with_rest(call, pos, 2);
}

// Differs from call_file_function only in taking the function's name and hashing it here. The
// target is resolved before call_with_rest pops the arguments it was read from.
SyscallResult call_file_function_named(const SyscallArgs& call) {
    CodePos pos = function_in_file(call, name_hash(text_arg(call, 2)));
    return call_with_rest(call, pos, 2);
}

SyscallResult jump_file(const SyscallArgs& call) {
    std::optional<CodePos> entry = entry_of_file(call);
    // A failed load leaves the thread where it was, and the script goes on with 0 as the result.
    if (!entry) {
        finish_in_place(call, 0);
        return SyscallResult::Transferred;
    }
    return jump_with_rest(call, *entry);
}

SyscallResult jump_function(const SyscallArgs& call) {
    return jump_with_rest(call, require_function(call.vm, static_cast<uint32_t>(int_arg(call, 1))));
}

// Each function in this table settles the stack itself and returns Transferred, and each entry
// carries the true flag. Two of the names share load_library.
constexpr SyscallRegistration kCalls[] = {
    {"load_library", load_library, true},
    {"call", load_library, true},
    {"call_file_function", call_file_function, true},
    {"call_file_function_named", call_file_function_named, true},
    {"jump_file", jump_file, true},
    {"jump_function", jump_function, true},
};

} // namespace

void register_file_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
