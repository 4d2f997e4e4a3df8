/*
 * Lets scripts set, read and choose the selectable font through calls that work on rt.shell.user.
 * Each handler finds the runtime through the VM's input state and, when there is none, still
 * returns a result without storing anything. register_font_select_calls puts the handlers into the
 * call table.
 */
#include "shell/font_select_calls.h"

#include "shell/config_dialogs.h"
#include "shell/config_font_choice.h"
#include "vm/call_args.h"

namespace tovrel {
namespace {

Runtime* runtime_of(const SyscallArgs& call) {
    return call.vm.input ? call.vm.input->owner : nullptr;
}

void select_font(Runtime& rt, const SyscallArgs& call) {
    rt.shell.user.font_name = cut_font_name(text_arg(call, 1));
    rt.shell.user.font_proportional = int_arg(call, 2);
}

SyscallResult font_select_set(const SyscallArgs& call) {
    if (Runtime* rt = runtime_of(call)) {
        select_font(*rt, call);
    }
    return done_int(call, 0);
}

SyscallResult font_select_get(const SyscallArgs& call) {
    Runtime* rt = runtime_of(call);
    return done_text(call, rt ? rt->shell.user.font_name : std::string());
}

SyscallResult font_select_always(const SyscallArgs& call) {
    if (Runtime* rt = runtime_of(call)) {
        rt->shell.user.always_listed_font = cut_font_name(text_arg(call, 1));
    }
    return done_int(call, 0);
}

// The arguments become the current choice before the dialog opens, and the answer is read from the
// settings afterwards. Without a runtime the name comes back cut in the same way.
SyscallResult font_select_dialog(const SyscallArgs& call) {
    Runtime* rt = runtime_of(call);
    if (!rt) {
        return done_text(call, cut_font_name(text_arg(call, 1)));
    }
    select_font(*rt, call);
    open_config_dialog(*rt, "SELFONT");
    return done_text(call, rt->shell.user.font_name);
}

constexpr SyscallRegistration kCalls[] = {
    {"font_select_set", font_select_set},
    {"font_select_get", font_select_get},
    {"font_select_always", font_select_always},
    {"font_select_dialog", font_select_dialog},
};

} // namespace

void register_font_select_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
