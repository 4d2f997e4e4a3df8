/*
 * Keeps a pending choice of screen mode and scale mode apart from the runtime until apply carries
 * it out. The constructor takes a filled mode list and the current scale mode, change and reset
 * edit only these copies, and add_controls shows them. The owning dialog or page forwards its
 * steps to change and calls apply from its ok.
 */
#include "shell/config_screen_choice.h"

#include "shell/display_wiring.h"

namespace tovrel {
namespace {

constexpr int32_t kScaleModes = 3;

} // namespace

ScreenChoice::ScreenChoice(Runtime& rt, ScreenModeList list)
    : rt_(rt), list_(std::move(list)),
      scale_mode_(static_cast<int32_t>(rt.graphics.display.scale_mode)) {}

void ScreenChoice::add_controls(std::vector<FormControl>& controls) const {
    FormControl modes;
    modes.id = kScreenModeListId;
    modes.kind = FormControlKind::Combo;
    modes.value = list_.selected;
    for (const ScreenModeEntry& e : list_.entries) {
        modes.items.push_back(e.label);
    }
    controls.push_back(std::move(modes));
    FormControl scale;
    scale.id = kScaleModeListId;
    scale.kind = FormControlKind::Combo;
    scale.text = "ウインドウの拡大方法";
    scale.value = scale_mode_;
    scale.items = {"比率を保って拡大", "整数倍で拡大", "全体に引き伸ばす"};
    controls.push_back(std::move(scale));
}

bool ScreenChoice::change(const FormDialogStep& step) {
    if (step.action != FormAction::Set) {
        return false;
    }
    if (step.id == kScreenModeListId) {
        // An index outside the list is dropped but still counts as handled, so list_.selected
        // stays valid for the lookup in apply.
        if (step.value >= 0 && size_t(step.value) < list_.entries.size()) {
            list_.selected = step.value;
        }
        return true;
    }
    if (step.id == kScaleModeListId) {
        if (step.value >= 0 && step.value < kScaleModes) {
            scale_mode_ = step.value;
        }
        return true;
    }
    return false;
}

void ScreenChoice::reset() {
    int32_t wide = rt_.graphics.display.wide_mode;
    // The automatic entries stand first, in the order of their wide values, so the wide mode
    // serves as the index; wide 2 with a one-entry list falls back to 0.
    list_.selected = wide >= 0 && size_t(wide) < list_.entries.size() ? wide : 0;
    scale_mode_ = static_cast<int32_t>(ScaleMode::Fit);
}

void ScreenChoice::apply() const {
    if (!list_.entries.empty()) {
        apply_screen_mode(rt_, list_.entries[size_t(list_.selected)]);
    }
    if (scale_mode_ != static_cast<int32_t>(rt_.graphics.display.scale_mode)) {
        set_window_scale_mode(rt_, scale_mode_of(scale_mode_));
    }
}

} // namespace tovrel
