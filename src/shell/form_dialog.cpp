/*
 * Runs a modal settings dialog by asking the platform for one step at a time and passing it to the
 * dialog until OK or Cancel ends the loop.
 */
#include "shell/form_dialog.h"

#include "shell/modal_dialog.h"
#include "shell/run_game.h"

namespace tovrel {

bool run_form_dialog(Runtime& rt, FormDialog& dialog) {
    modal_dialog_begin(rt);
    bool chosen = false;
    for (bool open = true; open;) {
        // The view is built anew for each step, so what change() or reset() did shows in the next
        // one.
        FormDialogStep step = rt.platform.form_dialog_step(dialog.view());
        switch (step.action) {
        case FormAction::None:
            pump_once(rt);
            break;
        case FormAction::Set:
        case FormAction::Edit:
        case FormAction::Tab:
        case FormAction::Link:
            dialog.change(step);
            break;
        case FormAction::Reset:
            dialog.reset();
            break;
        case FormAction::Ok:
            dialog.ok();
            chosen = true;
            open = false;
            break;
        case FormAction::Cancel:
            dialog.cancel();
            open = false;
            break;
        }
    }
    modal_dialog_end(rt);
    return chosen;
}

} // namespace tovrel
