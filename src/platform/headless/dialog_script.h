// Scripted answers for the dialogs of the headless backend, one dialog a line:
//   slots STEP...   the next slot chooser: "tab N" (1-10, or "auto"), "row N"
//                   (1-based), "double N", "ok", "cancel"; it is cancelled
//                   once its steps run out
//   file PATH       the next file dialog chooses PATH ("file cancel", "file fail")
#pragma once

#include "platform/platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct DialogScript {
    std::vector<std::vector<SlotDialogStep>> slot_dialogs;
    std::vector<SaveDialogResult> file_dialogs;
    std::string error; // "line N: ..." when the text is refused
};

DialogScript parse_dialog_script(std::string_view text);

} // namespace tovrel
