/*
 * Runs the platform's save dialog between two optional hooks and sorts the result into chosen,
 * cancelled or refused.
 */
#include "vm/save_dialog.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "base/text_format.h"
#include "vm/vm.h"

namespace tovrel {

SavePathChoice choose_save_path(Vm& vm, const SaveDialogRequest& request) {
    if (vm.hooks.dialog_opened) {
        vm.hooks.dialog_opened();
    }
    SaveDialogResult chosen = vm.boxes.platform.save_file_dialog(request);
    // Runs for every outcome, before any error box, so each opened call is paired even on failure.
    if (vm.hooks.dialog_closed) {
        vm.hooks.dialog_closed();
    }
    if (chosen.outcome == DialogOutcome::Failed) {
        show_error(vm.boxes, sjis_text("エラーです"));
        return {SavePathChoice::Kind::Refused, {}};
    }
    if (chosen.outcome != DialogOutcome::Chosen) {
        return {SavePathChoice::Kind::Cancelled, {}};
    }
    // Counted on the CP932 form, not the UTF-8 bytes; with >=, a count of 191 passes and 192 is
    // refused.
    if (sjis::char_count(to_cp932_or_raw(chosen.path)) >= kMaxSavePathChars) {
        show_error(vm.boxes, sjis_text("ファイル名が長すぎます"));
        return {SavePathChoice::Kind::Refused, {}};
    }
    return {SavePathChoice::Kind::Chosen, chosen.path};
}

} // namespace tovrel
