// The message_box family and debugout: every argument as its debug text.
#include "vm/call_args.h"
#include "vm/debug_log.h"
#include "vm/general_calls.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

// Shows script messages in boxes or writes them to the debug log, joining the debug texts of all
// arguments without separators; no arguments give an empty text. Each box name in the table is
// bound to an instance of the box template, which passes its icon and buttons to script_box. That
// shows the box and turns the answer into the script's integer, while debugout only logs and
// returns 0.
std::string arguments_text(const SyscallArgs& call) {
    std::string text;
    for (int32_t k = 1; k <= call.count; ++k) {
        text += debug_text(call.arg(k));
    }
    return text;
}

// The comparisons turn into 1 for the affirmative button and 0 for any other answer; a box with
// only OK gives 0 whatever the answer.
int32_t box_result(BoxButtons buttons, BoxAnswer answer) {
    switch (buttons) {
    case BoxButtons::Ok:
        return 0;
    case BoxButtons::OkCancel:
        return answer == BoxAnswer::Ok;
    case BoxButtons::YesNo:
        return answer == BoxAnswer::Yes;
    case BoxButtons::RetryCancel:
        return answer == BoxAnswer::Retry;
    }
    return 0;
}

SyscallResult script_box(const SyscallArgs& call, BoxIcon icon, BoxButtons buttons) {
    Vm& vm = call.vm;
    std::string text = arguments_text(call);
    if (icon == BoxIcon::Error) {
        // Debug aids: nothing shows in a released game.
        if (!vm.debug.settings.debug_mode) {
            // Outside debug mode the script goes on as if the affirmative button had been pressed:
            // message_box_error_yes_no returns 1, as for Yes, and message_box_error returns 0.
            return done_int(call, buttons == BoxButtons::Ok ? 0 : 1);
        }
        append_debug_log(vm, text);
    }
    // The frame is presented before the box opens, so the picture behind it is current while the
    // script waits for the answer.
    if (vm.debug.hooks.present_frame) {
        vm.debug.hooks.present_frame();
    }
    return done_int(call, box_result(buttons, show_script_box(vm.boxes, icon, buttons, text)));
}

// The template arguments fix icon and buttons at compile time, so each pair becomes a plain
// function that fits the registration table.
template <BoxIcon Icon, BoxButtons Buttons> SyscallResult box(const SyscallArgs& call) {
    return script_box(call, Icon, Buttons);
}

SyscallResult debugout(const SyscallArgs& call) {
    append_debug_log(call.vm, arguments_text(call));
    return done_int(call, 0);
}

using I = BoxIcon;
using B = BoxButtons;

constexpr SyscallRegistration kCalls[] = {
    {"message_box", box<I::None, B::Ok>},
    {"message_box_ok_cancel", box<I::None, B::OkCancel>},
    {"message_box_yes_no", box<I::None, B::YesNo>},
    {"message_box_retry_cancel", box<I::None, B::RetryCancel>},
    {"message_box_warning", box<I::Warning, B::Ok>},
    {"message_box_warning_ok_cancel", box<I::Warning, B::OkCancel>},
    {"message_box_warning_yes_no", box<I::Warning, B::YesNo>},
    {"message_box_question", box<I::Question, B::Ok>},
    {"message_box_question_ok_cancel", box<I::Question, B::OkCancel>},
    {"message_box_question_yes_no", box<I::Question, B::YesNo>},
    {"message_box_question_retry_cancel", box<I::Question, B::RetryCancel>},
    {"message_box_error", box<I::Error, B::Ok>},
    {"message_box_error_ok_cancel", box<I::Error, B::OkCancel>},
    {"message_box_error_yes_no", box<I::Error, B::YesNo>},
    {"message_box_error_retry_cancel", box<I::Error, B::RetryCancel>},
    {"debugout", debugout},
};

} // namespace

void register_message_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
