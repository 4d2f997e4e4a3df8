/*
 * Connects the interpreter's text hooks to the message code and copies the env's layout switches
 * into the message window. wire_message_window installs the calls and hooks; start_message_window
 * fills in the values that depend on the env and the graphics.
 */
#include "shell/message_wiring.h"

#include "base/cp932.h"
#include "text/message_calls.h"
#include "text/message_instructions.h"

namespace tovrel {

void wire_message_window(Runtime& rt) {
    Text& t = rt.text;
    register_console_calls(rt.vm.syscalls);
    register_log_calls(rt.vm.syscalls);
    VmHooks& h = rt.vm.hooks;
    // The hooks hold references into the runtime, so it must outlive them and stay at the same
    // address.
    h.text = [&t](Vm& vm, ScriptThread&, std::string_view text) {
        return message_text(t, vm, text);
    };
    h.text_end = [&t](Vm& vm, ScriptThread& thread) { return message_text_end(t, vm, thread); };
    h.control = [&t](Vm& vm, ScriptThread& thread, std::string_view code) {
        return message_control(t, vm, thread, code);
    };
    // Script titles are Shift-JIS while the platform call is given UTF-8, hence the conversion.
    t.window.hooks.show_title = [&rt](std::string_view sjis_title) {
        rt.platform.set_window_title(to_utf8_or_raw(sjis_title));
    };
}

void start_message_window(Runtime& rt) {
    MessageWindow& w = rt.text.window;
    MessageSettings& s = w.settings;
    s.space_indent = env_int(rt.env, EnvInt::SPACEINDENT);
    s.indent_offset = env_int(rt.env, EnvInt::INDENTOFFSET);
    s.name_popup = env_int(rt.env, EnvInt::NAMEPOPUP);
    s.kinsoku_type = env_int(rt.env, EnvInt::KINSOKU_TYPE);
    s.word_wrap = env_int(rt.env, EnvInt::WORDWRAP) != 0;
    s.line_start_forbidden = env_string(rt.env, EnvText::GYOUTOUKINSOKU);
    s.line_end_forbidden = env_string(rt.env, EnvText::GYOUMATUKINSOKU);
    w.console.page = rt.graphics.front_page;
}

} // namespace tovrel
