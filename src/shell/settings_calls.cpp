/*
 * Lets scripts read and write the store behind vm.settings. Each handler takes the name from
 * argument 1 and the value or fallback from argument 2, pushes one result and returns Done. Both
 * write handlers ask script_may_write first, while reads are open to every name.
 */
#include "shell/settings_calls.h"

#include "base/sjis.h"
#include "shell/settings_store.h"
#include "shell/settings_values.h"
#include "vm/call_args.h"
#include "vm/vm.h"

#include <string>

namespace tovrel {
namespace {

// A script's string read from the store: 511 bytes and the terminator.
constexpr size_t kScriptTextSize = 512;

// The value that lets a game start programs is the player's alone.
bool script_may_write(std::string_view name) {
    // Case is ignored because the store finds names that way too: another spelling would reach the
    // same value.
    return !sjis::equals_nocase(
        name, kTextSettingKeys[static_cast<size_t>(TextSetting::AllowTools)].name);
}

// Failed and refused writes are not reported: the result is 0 either way.
SyscallResult reg_write_int_call(const SyscallArgs& call) {
    if (call.vm.settings && script_may_write(text_arg(call, 1))) {
        // Only the cached value changes here; the file follows at a later flush.
        reg_write_int(*call.vm.settings, text_arg(call, 1), int_arg(call, 2));
    }
    call.push_int(0);
    return SyscallResult::Done;
}

SyscallResult reg_write_string_call(const SyscallArgs& call) {
    if (call.vm.settings && script_may_write(text_arg(call, 1))) {
        reg_write_string(*call.vm.settings, text_arg(call, 1), text_arg(call, 2));
    }
    call.push_int(0);
    return SyscallResult::Done;
}

SyscallResult reg_read_int_call(const SyscallArgs& call) {
    int32_t fallback = int_arg(call, 2);
    call.push_int(call.vm.settings ? reg_read_int(*call.vm.settings, text_arg(call, 1), fallback)
                                   : fallback);
    return SyscallResult::Done;
}

SyscallResult reg_read_string_call(const SyscallArgs& call) {
    // Without a store the script gets its default, cut to the same 511 bytes as a stored text.
    std::string text(text_arg(call, 2).substr(0, kScriptTextSize - 1));
    if (call.vm.settings) {
        reg_read_string(*call.vm.settings, text_arg(call, 1), text_arg(call, 2), kScriptTextSize,
                        text);
    }
    call.push(string_value(new_string(text)));
    return SyscallResult::Done;
}

constexpr SyscallRegistration kCalls[] = {
    {"reg_write_int", reg_write_int_call},
    {"reg_write_string", reg_write_string_call},
    {"reg_read_int", reg_read_int_call},
    {"reg_read_string", reg_read_string_call},
};

} // namespace

void register_settings_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
