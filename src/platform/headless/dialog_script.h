// Scripted answers for the dialogs of the headless backend, one dialog a line:
//   slots STEP...   the next slot chooser: "tab N" (1-10, or "auto"), "row N"
//                   (1-based), "double N", "ok", "cancel"; it is cancelled
//                   once its steps run out
//   file PATH       the next file dialog chooses PATH ("file cancel", "file fail")
//   form NAME STEP; STEP...
//                   the next settings dialog, which must be NAME ("SPEEDCONFIG"):
//                   "set ID VALUE" (a slider's position, a box 1 or 0, a radio
//                   button 1, a list's entry from 0), "edit ID TEXT", "tab N"
//                   (1-based), "link ID", "wait MS", "reset", "ok", "cancel"; it
//                   is cancelled once its steps run out
#pragma once

#include "platform/platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

// The steps of one settings dialog; a wait is a None step whose value is the
// milliseconds.
struct FormDialogAnswer {
    std::string name;
    std::vector<FormDialogStep> steps;
};

struct DialogScript {
    std::vector<std::vector<SlotDialogStep>> slot_dialogs;
    std::vector<SaveDialogResult> file_dialogs;
    std::vector<FormDialogAnswer> form_dialogs;
    std::string error; // "line N: ..." when the text is refused
};

DialogScript parse_dialog_script(std::string_view text);

} // namespace tovrel
