// The modal settings dialogs: a dialog's rules (what it shows, what a change,
// 初期化, OK and Cancel do) apart from how a backend draws it, and the loop that
// runs one while the game stands still.
#pragma once

#include "platform/form_dialog_view.h"
#include "shell/runtime.h"

namespace tovrel {

class FormDialog {
  public:
    virtual ~FormDialog() = default;
    virtual FormDialogView view() = 0;
    // A Set, Edit, Tab or Link step.
    virtual void change(const FormDialogStep& step) = 0;
    virtual void reset() = 0;
    virtual void ok() = 0;
    virtual void cancel() = 0;
};

// One page of a tabbed dialog: the dialog passes its steps on.
class FormPageModel {
  public:
    virtual ~FormPageModel() = default;
    virtual FormPage page() = 0;
    virtual void change(const FormDialogStep& step) = 0;
    virtual void reset() = 0;
    // Stores the page's values.
    virtual void ok() = 0;
    virtual void cancel() = 0;
};

// Runs the dialog until OK or Cancel (or a right click, which the backend
// reports as Cancel); true after OK. The scripts do not run meanwhile; window
// messages are pumped and screenshots fall due; a playing movie is hidden.
bool run_form_dialog(Runtime& rt, FormDialog& dialog);

} // namespace tovrel
