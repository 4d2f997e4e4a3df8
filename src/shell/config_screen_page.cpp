/*
 * Edits the window or full-screen choice, the topmost flag, the saving of the window position and
 * the shared screen lists as one tab. The constructor copies the current state, change works on
 * the copies, and ok carries them out in a fixed order, with the real screen switch last. Until
 * then nothing outside the page is touched, so cancel is empty.
 */
#include "graphics/display.h"
#include "shell/config_controls.h"
#include "shell/config_screen_choice.h"
#include "shell/config_screen_dialogs.h"
#include "shell/runtime_settings.h"

namespace tovrel {
namespace {

constexpr int32_t kTopmostId = 1005;
// SCREENOPTION uses the same number for its fit box, so an id has a meaning only within its own
// dialog or page.
constexpr int32_t kSavePositionId = 1006;
constexpr int32_t kWindowId = 1054;
constexpr int32_t kFullScreenId = 1055;

class ScreenPage final : public FormPageModel {
  public:
    explicit ScreenPage(Runtime& rt)
        : rt_(rt), choice_(rt, fill_screen_mode_list(screen_mode_query(rt, false))),
          full_screen_(rt.graphics.display.full_screen), topmost_(rt.shell.window.topmost != 0),
          save_position_(read_runtime_setting(rt, Setting::SaveScreenpos) != 0) {}

    FormPage page() override {
        FormPage p;
        p.tab = "スクリーン";
        std::vector<FormControl>& c = p.controls;
        // Both radio buttons are drawn from the one flag full_screen_, so exactly one of them is
        // set.
        c.push_back(radio_control(kWindowId, 1, "ウインドウモード", !full_screen_));
        c.push_back(radio_control(kFullScreenId, 1, "フルスクリーンモード", full_screen_));
        c.push_back(check_control(kTopmostId, "常に手前に表示", topmost_));
        c.push_back(
            check_control(kSavePositionId, "終了時にウィンドウの位置を保存", save_position_));
        choice_.add_controls(c);
        return p;
    }
    void change(const FormDialogStep& step) override {
        if (choice_.change(step) || step.action != FormAction::Set) {
            return;
        }
        switch (step.id) {
        // Either button may report the change: value 1 from the window button and value 0 from the
        // full-screen button both clear the flag, so the order of the two steps does not matter.
        case kWindowId:
            full_screen_ = step.value == 0;
            break;
        case kFullScreenId:
            full_screen_ = step.value != 0;
            break;
        case kTopmostId:
            topmost_ = step.value != 0;
            break;
        case kSavePositionId:
            save_position_ = step.value != 0;
            break;
        default:
            break;
        }
    }
    void reset() override {
        choice_.reset();
        // The screen state goes back to what is in force now, while the two boxes below get fixed
        // values.
        full_screen_ = rt_.graphics.display.full_screen;
        topmost_ = false;
        save_position_ = true;
    }
    void ok() override {
        DisplayState& d = rt_.graphics.display;
        int32_t topmost = topmost_ ? 1 : 0;
        // When a hook is set the flag is left to it; this method writes the window setting itself
        // only without one.
        if (d.hooks.set_topmost) {
            d.hooks.set_topmost(topmost);
        } else {
            rt_.shell.window.topmost = topmost;
        }
        write_runtime_setting(rt_, Setting::SaveScreenpos, save_position_ ? 1 : 0);
        rt_.shell.window.save_screen_pos = save_position_ ? 1 : 0;
        // This must precede the switch below: applying a changed entry leaves full screen, so in
        // the other order a player who chose full screen would end up in a window.
        choice_.apply();
        if (full_screen_) {
            enter_full_screen(rt_.graphics);
        } else {
            leave_full_screen(rt_.graphics);
        }
    }
    void cancel() override {}

  private:
    Runtime& rt_;
    ScreenChoice choice_;
    bool full_screen_;
    bool topmost_;
    bool save_position_;
};

} // namespace

std::unique_ptr<FormPageModel> make_screen_page(Runtime& rt) {
    return std::make_unique<ScreenPage>(rt);
}

} // namespace tovrel
