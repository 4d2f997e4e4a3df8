/*
 * Edits the topmost flag, the full-screen fit and the shared screen lists in a dialog of their
 * own. The constructor copies the settings, change alters only the copies and ok writes them back,
 * so cancel has nothing to undo. The fit box depends on FITTOSCREEN, and view, change and ok make
 * the same test for it.
 */
#include "graphics/display.h"
#include "shell/config_controls.h"
#include "shell/config_screen_choice.h"
#include "shell/config_screen_dialogs.h"
#include "shell/runtime_settings.h"

namespace tovrel {
namespace {

constexpr int32_t kTopmostId = 1005;
constexpr int32_t kFitId = 1006;

class ScreenOptionDialog final : public FormDialog {
  public:
    explicit ScreenOptionDialog(Runtime& rt)
        : rt_(rt), choice_(rt, fill_screen_mode_list(screen_mode_query(rt, true))),
          topmost_(rt.shell.window.topmost != 0),
          fit_box_(env_int(rt.env, EnvInt::FITTOSCREEN) != 0),
          fit_(read_runtime_setting(rt, Setting::FullScreenFit) != 0) {}

    FormDialogView view() override {
        FormDialogView v;
        v.name = "SCREENOPTION";
        v.caption = "スクリーン詳細設定";
        v.reset = false;
        v.pages.emplace_back();
        std::vector<FormControl>& c = v.pages[0].controls;
        c.push_back(check_control(kTopmostId, "常に手前に表示", topmost_));
        if (fit_box_) {
            c.push_back(
                check_control(kFitId, "全画面時に拡大する（パフォーマンスが低下します）", fit_));
        }
        choice_.add_controls(c);
        return v;
    }
    void change(const FormDialogStep& step) override {
        // The shared lists get the step first; only a Set step that they did not take goes on to
        // the boxes below.
        if (choice_.change(step) || step.action != FormAction::Set) {
            return;
        }
        if (step.id == kTopmostId) {
            topmost_ = step.value != 0;
        } else if (step.id == kFitId && fit_box_) {
            fit_ = step.value != 0;
        }
    }
    void reset() override {}
    void ok() override {
        rt_.shell.window.topmost = topmost_ ? 1 : 0;
        if (fit_box_) {
            // The comparison must come before the write below, which would hide the change. An
            // unchanged box does not leave full screen here.
            if (fit_ != (read_runtime_setting(rt_, Setting::FullScreenFit) != 0)) {
                leave_full_screen(rt_.graphics);
            }
            // The fit is held in three places, the stored setting, the shell's window settings and
            // the display state, and they are set together to agree.
            write_runtime_setting(rt_, Setting::FullScreenFit, fit_ ? 1 : 0);
            rt_.shell.window.full_screen_fit = fit_ ? 1 : 0;
            rt_.graphics.display.fit = fit_;
        }
        choice_.apply();
    }
    void cancel() override {}

  private:
    Runtime& rt_;
    ScreenChoice choice_;
    bool topmost_;
    bool fit_box_;
    bool fit_;
};

} // namespace

std::unique_ptr<FormDialog> make_screen_option_dialog(Runtime& rt) {
    return std::make_unique<ScreenOptionDialog>(rt);
}

} // namespace tovrel
