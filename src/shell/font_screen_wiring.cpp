/*
 * Registers the font calls and puts an opener for two dialogs in front of the menu's earlier one.
 */
#include "shell/font_screen_wiring.h"

#include "shell/config_font_dialogs.h"
#include "shell/config_screen_dialogs.h"
#include "shell/font_select_calls.h"

namespace tovrel {

void wire_font_screen_dialogs(Runtime& rt) {
    register_font_select_calls(rt.vm.syscalls);
    // Taken out before the new opener overwrites it; if it is empty, other names do nothing.
    std::function<void(std::string_view)> others = std::move(rt.shell.menu.hooks.open_dialog);
    rt.shell.menu.hooks.open_dialog = [&rt, others](std::string_view name) {
        if (name == "SELFONT") {
            run_font_dialog(rt);
        } else if (name == "SCREENOPTION") {
            run_screen_option_dialog(rt);
        } else if (others) {
            others(name);
        }
    };
}

} // namespace tovrel
