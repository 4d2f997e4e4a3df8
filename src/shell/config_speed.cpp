// "SPEEDCONFIG": the three speeds as they are stored, and the Ctrl-key skip box.
#include "shell/config_controls.h"
#include "shell/config_models.h"
#include "shell/user_settings_store.h"
#include "vm/skip_modes.h"

#include <array>

namespace tovrel {
namespace {

// The place in this array is also the index into speeds_: effect, moji, auto. The constructor,
// view, reset and ok rely on that order.
constexpr std::array<int32_t, 3> kSliderIds = {1001, 1002, 1003};
constexpr int32_t kCtrlBox = 1004;

// Edits copies of the speeds in slider units, with no scaling by the env defaults as on the speed
// page. Nothing leaves the object before ok, so cancel has nothing to undo.
class SpeedDialog : public FormDialog {
  public:
    explicit SpeedDialog(Runtime& rt)
        : rt_(rt), ctrl_key_default_(env_int(rt.env, EnvInt::CTRLKEYDEF)) {
        const UserSettings& u = rt.shell.user;
        speeds_ = {slider_position(u.effect_speed, kSpeedSliderMax),
                   slider_position(u.moji_speed, kSpeedSliderMax),
                   slider_position(u.auto_speed, kSpeedSliderMax)};
        // The tick comes from the running skip state of the VM, not from the player's settings as
        // the speeds do.
        read_only_ = rt.vm.sched.skip.fast_mode_ar != 0;
    }

    FormDialogView view() override {
        FormPage page;
        page.controls = {speed_slider_control(kSliderIds[0], "画面効果", speeds_[0]),
                         speed_slider_control(kSliderIds[1], "文字表示", speeds_[1]),
                         speed_slider_control(kSliderIds[2], "オートモード", speeds_[2])};
        if (has_ctrl_box()) {
            page.controls.push_back(
                check_control(kCtrlBox, "CTRLキーのスキップ動作は既読のみ", read_only_));
        }
        return {"SPEEDCONFIG", "スピード設定", {page}, 0, true, true};
    }

    void change(const FormDialogStep& step) override {
        for (size_t i = 0; i < kSliderIds.size(); ++i) {
            if (step.action == FormAction::Set && step.id == kSliderIds[i]) {
                // Incoming values pass through slider_position like the stored ones, so ok never
                // stores a raw step value.
                speeds_[i] = slider_position(step.value, kSpeedSliderMax);
            }
        }
        if (step.action == FormAction::Set && step.id == kCtrlBox && has_ctrl_box()) {
            read_only_ = step.value != 0;
        }
    }

    void reset() override {
        speeds_ = {slider_position(env_int(rt_.env, EnvInt::EFFECTSPEED), kSpeedSliderMax),
                   slider_position(env_int(rt_.env, EnvInt::MOJISPEED), kSpeedSliderMax),
                   slider_position(env_int(rt_.env, EnvInt::AUTOSPEED), kSpeedSliderMax)};
        // A default of 1 ticks the box; another nonzero default shows it without a tick, and 0
        // leaves it out altogether.
        read_only_ = ctrl_key_default_ == 1;
    }

    void ok() override {
        UserSettings& u = rt_.shell.user;
        u.effect_speed = speeds_[0];
        u.moji_speed = speeds_[1];
        u.auto_speed = speeds_[2];
        // Without the box the VM's flag must stay alone, since reset may have cleared read_only_
        // with no way for the player to see it.
        if (has_ctrl_box()) {
            set_fast_mode_ar(rt_.vm, read_only_ ? 1 : 0);
        }
        // This comes last because it is given only the runtime: the new speeds must already be in
        // the player's settings.
        write_user_speeds(rt_);
    }

    void cancel() override {}

  private:
    bool has_ctrl_box() const { return ctrl_key_default_ != 0; }

    Runtime& rt_;
    int32_t ctrl_key_default_;
    std::array<int32_t, 3> speeds_{};
    bool read_only_ = false;
};

} // namespace

std::unique_ptr<FormDialog> make_speed_dialog(Runtime& rt) {
    return std::make_unique<SpeedDialog>(rt);
}

} // namespace tovrel
