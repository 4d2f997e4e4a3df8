/*
 * Finds a settings dialog by name in kDialogs, makes it, runs it and destroys it when it closes.
 * Since each opening makes a new dialog, choices that its ok did not store are gone the next time.
 */
#include "shell/config_dialogs.h"

#include "shell/config_font_dialogs.h"
#include "shell/config_models.h"
#include "shell/config_screen_dialogs.h"

namespace tovrel {
namespace {

using DialogOpener = bool (*)(Runtime& rt);

// Make is a template argument, so each instance is a plain function that fits DialogOpener. Its
// type also picks the overload of make_font_dialog that takes only the runtime.
template <std::unique_ptr<FormDialog> (*Make)(Runtime&)> bool open_made(Runtime& rt) {
    std::unique_ptr<FormDialog> dialog = Make(rt);
    return run_form_dialog(rt, *dialog);
}

struct DialogEntry {
    std::string_view name;
    DialogOpener open;
};

constexpr DialogEntry kDialogs[] = {
    {"SPEEDCONFIG", open_made<make_speed_dialog>},
    {"VOLUMECONFIG", open_made<make_volume_dialog>},
    {"VOICE_SETUP", open_made<make_voice_setup_dialog>},
    {"EXTRASETUP", open_made<make_extra_setup_dialog>},
    {"ABOUTDIALOG", open_made<make_about_dialog>},
    {"ABOUTDIALOG_DEBUG", open_made<make_debug_about_dialog>},
    {"USERSUPPORT", open_made<make_support_dialog>},
    {"CONFIG_ALL", open_made<make_config_all_dialog>},
    {"SELFONT", open_made<make_font_dialog>},
    {"SCREENOPTION", open_made<make_screen_option_dialog>},
};

} // namespace

bool open_config_dialog(Runtime& rt, std::string_view name) {
    // Tested before the lookup, so a script call made while a dialog is up returns at once instead
    // of nesting a second one.
    if (rt.shell.modal_dialogs > 0) {
        return false;
    }
    for (const DialogEntry& entry : kDialogs) {
        // The whole name must match, letter case included.
        if (entry.name == name) {
            return entry.open(rt);
        }
    }
    return false;
}

} // namespace tovrel
