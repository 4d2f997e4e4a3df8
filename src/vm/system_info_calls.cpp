// Settings and mode queries, resource groups, read marks and the input switches
// that other subsystems carry out.
#include "base/sjis.h"
#include "vm/call_args.h"
#include "vm/general_calls.h"
#include "vm/script_loader.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

// Calling an empty std::function throws, so a hook that was not set is answered with 0.
SyscallResult hooked(const SyscallArgs& call, const std::function<int32_t()>& hook) {
    return done_int(call, hook ? hook() : 0);
}

SyscallResult client_width(const SyscallArgs& call) {
    return hooked(call, call.vm.general.hooks.client_width);
}
SyscallResult client_height(const SyscallArgs& call) {
    return hooked(call, call.vm.general.hooks.client_height);
}
SyscallResult difficulty_get(const SyscallArgs& call) {
    return hooked(call, call.vm.general.hooks.difficulty);
}
SyscallResult game_speed_get(const SyscallArgs& call) {
    return hooked(call, call.vm.general.hooks.game_speed);
}

// Reads the master switch, which debug_setting also requires.
SyscallResult is_debug_mode(const SyscallArgs& call) {
    return done_int(call, call.vm.debug.settings.debug_mode);
}

// The member pointer is a template argument, so each setting gets a plain function of its own that
// fits SyscallHandler. The result is 1 when debug mode and the chosen switch are both on; with
// debug mode off it is 0 whatever the switch says.
template <bool DebugSettings::*Switch> SyscallResult debug_setting(const SyscallArgs& call) {
    const DebugSettings& s = call.vm.debug.settings;
    return done_int(call, s.debug_mode && s.*Switch);
}

// The group a name stands for: folders and extension removed.
std::string group_name(std::string_view name) {
    return std::string(sjis::file_stem(name));
}

// Registering and releasing both pass the name through group_name, so a script may give a path in
// one and the bare name in the other and still mean the same group.
SyscallResult group_register(const SyscallArgs& call) {
    register_group(call.vm.storage, group_name(text_arg(call, 1)), false);
    return done_int(call, 0);
}

// The two-argument call inside is another overload that works on the storage, not this handler
// calling itself.
SyscallResult group_release(const SyscallArgs& call) {
    group_release(call.vm.storage, group_name(text_arg(call, 1)));
    return done_int(call, 0);
}

// The argument is normalized before the search, because the records are compared by exact name.
// Gives 1 for a match and 0 when the list runs out.
SyscallResult readmark_exists(const SyscallArgs& call) {
    std::string name = normalize_script_name(call.vm, text_arg(call, 1));
    for (const auto& record : call.vm.read_marks) {
        if (record->name == name) {
            return done_int(call, 1);
        }
    }
    return done_int(call, 0);
}

// Keeps one name: a second call replaces the first.
SyscallResult readmark_force_script(const SyscallArgs& call) {
    call.vm.force_read_script = normalize_script_name(call.vm, text_arg(call, 1));
    return done_int(call, 0);
}

// Scripts pass no arguments or two (the mask second); a single argument is
// taken as the mask.
SyscallResult click_suppress_set(const SyscallArgs& call) {
    // No arguments give the mask 1, a single argument 4 gives 4, and the pair (7, 4) gives 4 as
    // well, since the first of two is not looked at.
    int32_t mask = call.count == 0 ? 1 : int_arg(call, call.count >= 2 ? 2 : 1);
    if (call.vm.general.hooks.click_suppress) {
        call.vm.general.hooks.click_suppress(mask);
    }
    return done_int(call, 0);
}

// Without a hook nothing is locked, and the script gets 0 either way.
SyscallResult input_lock(const SyscallArgs& call) {
    if (call.vm.general.hooks.input_lock) {
        call.vm.general.hooks.input_lock();
    }
    return done_int(call, 0);
}

// The plain debug_setting_get reads report_no_voice; the three longer names read the other
// switches.
constexpr SyscallRegistration kCalls[] = {
    {"client_width", client_width},
    {"client_height", client_height},
    {"is_debug_mode", is_debug_mode},
    {"difficulty_get", difficulty_get},
    {"game_speed_get", game_speed_get},
    {"debug_setting_get", debug_setting<&DebugSettings::report_no_voice>},
    {"debug_setting_get_report_pic", debug_setting<&DebugSettings::report_no_pic>},
    {"debug_setting_get_log_voice", debug_setting<&DebugSettings::log_no_voice>},
    {"debug_setting_get_log_pic", debug_setting<&DebugSettings::log_no_pic>},
    {"group_register", group_register},
    {"group_release", group_release},
    {"readmark_exists", readmark_exists},
    {"readmark_force_script", readmark_force_script},
    {"click_suppress_set", click_suppress_set},
    {"input_lock", input_lock},
};

} // namespace

void register_system_info_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
