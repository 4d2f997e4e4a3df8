// "SUB_SPEEDCONFIG", the "システム" page: the speeds scaled so that position 1000
// is the game's normal speed (the env default), the skip boxes and the quick
// save and load confirmations.
#include "shell/config_controls.h"
#include "shell/config_models.h"
#include "shell/runtime_settings.h"
#include "vm/skip_modes.h"

#include <algorithm>
#include <array>

namespace tovrel {
namespace {

constexpr std::array<int32_t, 3> kSliderIds = {1001, 1002, 1003};
constexpr int32_t kCtrlBox = 1004, kKeepSkip = 1005, kQuickLoad = 1006, kQuickSave = 1008;
constexpr int32_t kNormal = 1000;
// QUICKLOAD_FAILSAFE 2: the game asks itself; the page has no confirmation boxes.
constexpr int32_t kGameConfirms = 2;

// A default of 0 (or less) cannot be divided by: the page then shows and takes
// the speeds as they are.
int32_t position_of(int32_t value, int32_t normal) {
    // A stored speed of 30 with a default of 20 gives 30 * 1000 / 20 = 1500 before the clamp. The
    // product is formed in 64 bits so that a large stored value cannot overflow it.
    int64_t scaled = normal > 0 ? int64_t{value} * kNormal / normal : value;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, 0, kSpeedSliderMax));
}

int32_t value_of(int32_t position, int32_t normal) {
    // The reverse of position_of: position 1500 with a default of 20 gives 30. The division drops
    // the fraction, so position 1025 gives 20, not 20.5.
    return normal > 0 ? static_cast<int32_t>(int64_t{position} * normal / kNormal) : position;
}

// Edits the speeds as positions relative to the env defaults, converting only in the constructor
// and in ok. The results go to three places: the speeds to the player's settings, the Ctrl-key
// flag to the VM, and the other boxes to the runtime settings. A box that is not shown is neither
// changed by a step nor stored.
class SpeedPage : public FormPageModel {
  public:
    explicit SpeedPage(Runtime& rt)
        : rt_(rt), normals_{env_int(rt.env, EnvInt::EFFECTSPEED),
                            env_int(rt.env, EnvInt::MOJISPEED), env_int(rt.env, EnvInt::AUTOSPEED)},
          ctrl_key_default_(env_int(rt.env, EnvInt::CTRLKEYDEF)),
          confirm_boxes_(env_int(rt.env, EnvInt::QUICKLOAD_FAILSAFE) != kGameConfirms) {
        const UserSettings& u = rt.shell.user;
        // The order effect, moji, auto must match normals_ and kSliderIds, since one index is used
        // for all of them.
        std::array<int32_t, 3> values = {u.effect_speed, u.moji_speed, u.auto_speed};
        for (size_t i = 0; i < values.size(); ++i) {
            positions_[i] = position_of(values[i], normals_[i]);
        }
        read_only_ = rt.vm.sched.skip.fast_mode_ar != 0;
        keep_skip_ = read_runtime_setting(rt, Setting::KEEPFASTSKIP) != 0;
        quick_load_ = read_runtime_setting(rt, Setting::QuickloadFailsafe) != 0;
        quick_save_ = read_runtime_setting(rt, Setting::QuicksaveFailsafe) != 0;
    }

    FormPage page() override {
        FormPage p;
        p.tab = "システム";
        p.controls = {speed_slider_control(kSliderIds[0], "画面効果", positions_[0]),
                      speed_slider_control(kSliderIds[1], "文字表示", positions_[1]),
                      speed_slider_control(kSliderIds[2], "オートモード", positions_[2])};
        if (has_ctrl_box()) {
            p.controls.push_back(
                check_control(kCtrlBox, "CTRLキーのスキップ動作は既読のみ", read_only_));
        }
        p.controls.push_back(check_control(kKeepSkip, "選択肢後もスキップを継続", keep_skip_));
        if (confirm_boxes_) {
            p.controls.push_back(check_control(
                kQuickLoad, "クイックロード時に確認ダイアログを表示する", quick_load_));
            p.controls.push_back(check_control(
                kQuickSave, "クイックセーブ時に確認ダイアログを表示する", quick_save_));
        }
        return p;
    }

    void change(const FormDialogStep& step) override {
        if (step.action != FormAction::Set) {
            return;
        }
        for (size_t i = 0; i < kSliderIds.size(); ++i) {
            if (step.id == kSliderIds[i]) {
                positions_[i] = slider_position(step.value, kSpeedSliderMax);
            }
        }
        bool ticked = step.value != 0;
        if (step.id == kCtrlBox && has_ctrl_box()) {
            read_only_ = ticked;
        } else if (step.id == kKeepSkip) {
            keep_skip_ = ticked;
        } else if (step.id == kQuickLoad && confirm_boxes_) {
            quick_load_ = ticked;
        } else if (step.id == kQuickSave && confirm_boxes_) {
            quick_save_ = ticked;
        }
    }

    void reset() override {
        for (size_t i = 0; i < normals_.size(); ++i) {
            // A default above 0 lands on 1000, as 20 * 1000 / 20 does; a default of 0 or less ends
            // at position 0.
            positions_[i] = position_of(normals_[i], normals_[i]);
        }
        read_only_ = ctrl_key_default_ == 1;
        // This box returns to the stored setting, not to an env default, so reset only drops a
        // tick that has not been stored yet.
        keep_skip_ = read_runtime_setting(rt_, Setting::KEEPFASTSKIP) != 0;
        // Any nonzero value ticks the box. With the value 2 the flag becomes true as well, but the
        // box is not shown and ok does not store it.
        quick_load_ = env_int(rt_.env, EnvInt::QUICKLOAD_FAILSAFE) != 0;
        quick_save_ = env_int(rt_.env, EnvInt::QUICKSAVE_FAILSAFE) != 0;
    }

    // The speeds go into the player's settings; the tabbed dialog writes them.
    void ok() override {
        UserSettings& u = rt_.shell.user;
        // Position 1000 gives a positive default back exactly, so reset followed by ok stores the
        // game's normal speeds.
        u.effect_speed = value_of(positions_[0], normals_[0]);
        u.moji_speed = value_of(positions_[1], normals_[1]);
        u.auto_speed = value_of(positions_[2], normals_[2]);
        // read_only_ may have been changed by reset even without a box, so the VM's flag is set
        // only when the player could see the choice.
        if (has_ctrl_box()) {
            set_fast_mode_ar(rt_.vm, read_only_ ? 1 : 0);
        }
        write_runtime_setting(rt_, Setting::KEEPFASTSKIP, keep_skip_ ? 1 : 0);
        // Where the game asks itself, the stored confirmation settings are left as they are,
        // whatever reset put into the two flags.
        if (confirm_boxes_) {
            write_runtime_setting(rt_, Setting::QuickloadFailsafe, quick_load_ ? 1 : 0);
            write_runtime_setting(rt_, Setting::QuicksaveFailsafe, quick_save_ ? 1 : 0);
        }
    }

    void cancel() override {}

  private:
    bool has_ctrl_box() const { return ctrl_key_default_ != 0; }

    Runtime& rt_;
    // Read once and used both as divisor and as multiplier: with different values in the two
    // directions an untouched slider would change the speed.
    std::array<int32_t, 3> normals_;
    int32_t ctrl_key_default_;
    // QUICKLOAD_FAILSAFE alone decides this for both boxes, the one for quick save included.
    bool confirm_boxes_;
    // These are slider positions, not speeds, and must go through value_of before they reach the
    // player's settings.
    std::array<int32_t, 3> positions_{};
    bool read_only_ = false, keep_skip_ = false, quick_load_ = false, quick_save_ = false;
};

} // namespace

std::unique_ptr<FormPageModel> make_speed_page(Runtime& rt) {
    return std::make_unique<SpeedPage>(rt);
}

} // namespace tovrel
