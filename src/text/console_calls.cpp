/*
 * Implements the script calls that set up, move, show and query the text console. Colour, font,
 * locate and clear are turned into control records and applied through apply_record, while the
 * other setters write the window's or console's fields directly. Clear, show and hide finish their
 * own call, deliver the window's queued events and return Transferred; the rest return through
 * done_int or done_text. All state lives in the Text object of the calling VM.
 */
#include "base/text_format.h"
#include "graphics/graphics.h"
#include "text/control_record.h"
#include "text/message_calls.h"
#include "text/message_records.h"
#include "vm/call_args.h"
#include "vm/vm.h"

#include <algorithm>

namespace tovrel {
namespace {

// The VM's text pointer is dereferenced unchecked, so it must be set before a script makes one of
// these calls.
Text& text_of(const SyscallArgs& call) {
    return *call.vm.text;
}

MessageWindow& window(const SyscallArgs& call) {
    return text_of(call).window;
}

FontContext& console(const SyscallArgs& call) {
    return window(call).console;
}

// Arguments count from 1, so argument k was given exactly when count is at least k.
int32_t int_or(const SyscallArgs& call, int32_t k, int32_t fallback) {
    return call.count >= k ? int_arg(call, k) : fallback;
}

void apply_console_record(const SyscallArgs& call, const std::string& record) {
    apply_record(text_of(call), call.vm, call.thread, record, true);
}

SyscallResult console_set(const SyscallArgs& call) {
    FontContext& c = console(call);
    Graphics& g = text_of(call).graphics;
    c.page = int_arg(call, 1);
    // A page that does not exist is reported and replaced by the front page; the position and box
    // arguments still take effect.
    if (!is_page(g.pages, c.page)) {
        report(call.vm, sjis_text("console_set : ページが存在しません"));
        c.page = g.front_page;
    }
    // The origin and the cursor are set together, so console_get_x and console_get_y return 0
    // right after this call.
    c.left = c.x = int_arg(call, 2);
    c.top = c.y = int_arg(call, 3);
    c.box_width = int_arg(call, 4);
    c.box_height = int_arg(call, 5);
    return done_int(call, 0);
}

SyscallResult console_color(const SyscallArgs& call) {
    apply_console_record(call, make_record('c', {int_arg(call, 1), int_or(call, 2, -1)}));
    return done_int(call, 0);
}

SyscallResult console_font(const SyscallArgs& call) {
    int32_t size = int_or(call, 2, 20);
    // Missing values follow from the size: with no size it is 20, giving width 10 and pitch 25. A
    // size of 30 gives 15 and 37, as the division drops the fraction.
    int32_t width = int_or(call, 3, size / 2);
    int32_t pitch = int_or(call, 4, size * 5 / 4);
    apply_console_record(
        call, make_record('f', {size, width, pitch, int_or(call, 5, 0)}, text_arg(call, 1)));
    return done_int(call, 0);
}

SyscallResult console_locate(const SyscallArgs& call) {
    apply_console_record(call, make_record('l', {int_arg(call, 1), int_arg(call, 2)}));
    return done_int(call, 0);
}

SyscallResult console_setpos(const SyscallArgs& call) {
    // These are absolute coordinates, and the origin stays put. With left at 100, setting x to 130
    // makes console_get_x return 30 and console_get_abs_x return 130.
    console(call).x = int_arg(call, 1);
    console(call).y = int_arg(call, 2);
    return done_int(call, 0);
}

SyscallResult console_clear(const SyscallArgs& call) {
    apply_console_record(call, "w");
    finish_and_deliver(call, 0);
    return SyscallResult::Transferred;
}

// The event's two values as the script gave them (0 when absent).
std::vector<Value> two_values(const SyscallArgs& call) {
    std::vector<Value> out;
    for (int32_t k = 1; k <= 2; ++k) {
        // The event gets two values however many the script passed.
        Value v = k <= call.count ? call.arg(k) : int_value(0);
        // The queued copy takes its own reference, since it has to last beyond the arguments of
        // this call.
        retain(v);
        // Only the copy is reset; the script's argument keeps its own hash and storage class.
        v.hash = 0;
        v.storage = StorageClass::Local;
        out.push_back(v);
    }
    return out;
}

SyscallResult console_show(const SyscallArgs& call) {
    MessageWindow& w = window(call);
    // An event is queued only on a real change, so showing a shown window queues nothing. While
    // replaying is not 0, the flag is left alone too.
    if (!w.shown && w.replaying == 0) {
        queue_event(w, "window_show", two_values(call));
        w.shown = true;
    }
    // Delivery runs even if nothing was queued above, so events already waiting in the window get
    // their turn.
    finish_and_deliver(call, 0);
    return SyscallResult::Transferred;
}

SyscallResult console_hide(const SyscallArgs& call) {
    MessageWindow& w = window(call);
    // Mirrors console_show: hiding a hidden window queues nothing, and a replay changes neither
    // flag nor queue.
    if (w.shown && w.replaying == 0) {
        queue_event(w, "window_hide", two_values(call));
        w.shown = false;
    }
    finish_and_deliver(call, 0);
    return SyscallResult::Transferred;
}

SyscallResult console_nowait_on(const SyscallArgs& call) {
    console(call).nowait = 1;
    return done_int(call, 0);
}

SyscallResult console_nowait_off(const SyscallArgs& call) {
    console(call).nowait = 0;
    return done_int(call, 0);
}

SyscallResult console_get_x(const SyscallArgs& call) {
    return done_int(call, console(call).x - console(call).left);
}

SyscallResult console_get_y(const SyscallArgs& call) {
    return done_int(call, console(call).y - console(call).top);
}

SyscallResult console_get_abs_x(const SyscallArgs& call) {
    return done_int(call, console(call).x);
}

SyscallResult console_get_abs_y(const SyscallArgs& call) {
    return done_int(call, console(call).y);
}

SyscallResult console_is_shown(const SyscallArgs& call) {
    return done_int(call, window(call).shown ? 1 : 0);
}

SyscallResult console_get_size(const SyscallArgs& call) {
    return done_int(call, console(call).size);
}

SyscallResult console_get_first_line(const SyscallArgs& call) {
    return done_text(call, window(call).first_line_text);
}

SyscallResult console_skip_top_newline(const SyscallArgs& call) {
    window(call).skip_top_newline = true;
    return done_int(call, 0);
}

SyscallResult log_suspend(const SyscallArgs& call) {
    // Suspensions are counted, so nested ones each need a resume: after two suspends and one
    // resume the depth is still 1.
    ++window(call).log_suspension;
    return done_int(call, 0);
}

SyscallResult log_resume(const SyscallArgs& call) {
    // A resume without its suspend would stop the log for good.
    int32_t& depth = window(call).log_suspension;
    depth = std::max(0, depth - 1);
    return done_int(call, 0);
}

// The third value is true for exactly the handlers that finish their own call and return
// Transferred. Keep the two in step when adding or changing a handler.
constexpr SyscallRegistration kCalls[] = {
    {"console_set", console_set},
    {"console_color", console_color},
    {"console_font", console_font},
    {"console_locate", console_locate},
    {"console_setpos", console_setpos},
    {"console_clear", console_clear, true},
    {"console_show", console_show, true},
    {"console_hide", console_hide, true},
    {"console_nowait_on", console_nowait_on},
    {"console_nowait_off", console_nowait_off},
    {"console_get_x", console_get_x},
    {"console_get_y", console_get_y},
    {"console_get_abs_x", console_get_abs_x},
    {"console_get_abs_y", console_get_abs_y},
    {"console_is_shown", console_is_shown},
    {"console_get_size", console_get_size},
    {"console_get_first_line", console_get_first_line},
    {"console_skip_top_newline", console_skip_top_newline},
    {"log_suspend", log_suspend},
    {"log_resume", log_resume},
};

} // namespace

void finish_and_deliver(const SyscallArgs& call, int32_t result) {
    // The result is put in place before events are delivered, so whatever delivery starts comes
    // after a completed call. Swapping the two would deliver events while the call is still
    // unfinished.
    finish_in_place(call, result);
    deliver_events(call.vm.text->window, call.vm);
}

void register_console_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
