/*
 * Reports script errors to whoever is debugging the script. A report refreshes the watch, may open
 * the failing source lines in the editor, logs the message with its call path and then shows the
 * retry box. The position comes from the current thread's frames, outermost first, and is left out
 * when no thread is running script code.
 */
#include "vm/reporter.h"

#include "vm/debug_log.h"
#include "vm/editor_launch.h"
#include "vm/vm.h"
#include "vm/watch_list.h"

#include <cstdio>

namespace tovrel {
namespace {

std::string place(const Frame& f) {
    char line[16];
    std::snprintf(line, sizeof line, "(%d)", f.line);
    return (f.pos.object ? f.pos.object->name : std::string()) + line;
}

// A non-null result guarantees a last frame with an object, which open_failing_lines dereferences
// unchecked.
const ScriptThread* running_thread(const Vm& vm) {
    const ScriptThread* t = vm.current;
    if (!t || t->frames.empty() || !t->frames.back().pos.object) {
        return nullptr;
    }
    return t;
}

void open_failing_lines(Vm& vm, const ScriptThread& t) {
    const Frame& here = t.frames.back();
    open_source_in_editor(vm, *here.pos.object, here.line);
    // A library file has no read marks; show the story line that called it too.
    if (here.pos.object->read_marks) {
        return;
    }
    for (const Frame& f : t.frames) {
        if (f.pos.object && f.pos.object->read_marks) {
            // The scan only checks that some frame has read marks; the line opened is the
            // outermost frame's, which may be a different one.
            const Frame& outer = t.frames.front();
            if (outer.pos.object) {
                open_source_in_editor(vm, *outer.pos.object, outer.line);
            }
            return;
        }
    }
}

} // namespace

std::string locate_message(const Vm& vm, std::string_view message) {
    const ScriptThread* t = running_thread(vm);
    if (!t) {
        return std::string(message);
    }
    size_t depth = t->frames.size() - 1;
    // Keeps the innermost four frames: with six frames depth is 5, first is 2, and frames 2 to 5
    // are joined by dots.
    size_t first = depth > 3 ? depth - 3 : 0;
    std::string text;
    for (size_t k = first; k <= depth; ++k) {
        if (k > first) {
            text += '.';
        }
        text += place(t->frames[k]);
    }
    text += depth >= 3 ? " : \n" : " : ";
    text += message;
    return text;
}

void report_script_error(Vm& vm, std::string_view message, std::string_view detail) {
    // Must precede the debug mode test, or a forced report would be dropped; the mode stays on
    // afterwards.
    if (vm.forced_reporting) {
        vm.debug.settings.debug_mode = true;
    }
    if (!vm.debug.settings.debug_mode) {
        return;
    }
    refresh_watch(vm);
    const ScriptThread* t = running_thread(vm);
    if (t && vm.debug.settings.auto_open_error_line) {
        open_failing_lines(vm, *t);
    }
    std::string text = locate_message(vm, message);
    append_debug_log(vm, text);
    if (!detail.empty()) {
        append_debug_log(vm, detail);
    }
    show_retry(vm.boxes, text);
}

} // namespace tovrel
