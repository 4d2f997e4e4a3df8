// "SUB_VOLUMECONFIG", the "サウンド" page: the controls of "VOLUMECONFIG" and the
// voice options. It writes nothing itself; the tabbed dialog writes after OK.
#include "shell/config_controls.h"
#include "shell/config_models.h"
#include "shell/config_sound_controls.h"

namespace tovrel {
namespace {

constexpr int32_t kPanning = 1014, kStopOnText = 1015, kMusicDown = 1016, kMusicDownVol = 1062;

// Edits copies of the voice options and leaves the shared volume controls to sound_. Steps pass
// through change(), and ok() puts the results into the user settings in memory.
class VolumePage : public FormPageModel {
  public:
    explicit VolumePage(Runtime& rt) : rt_(rt), sound_(rt) {
        const UserSettings& u = rt.shell.user;
        // The box asks the opposite of the setting: voice_continue 0 shows a tick, and ok() turns
        // it round again.
        stop_on_text_ = u.voice_continue == 0;
        panning_ = u.voice_panning != 0;
        music_down_ = u.voice_musicdown != 0;
        music_down_vol_ = slider_position(u.voice_musicdown_vol, kVolumeSliderMax);
    }

    FormPage page() override {
        FormPage p;
        p.tab = "サウンド";
        sound_.add_to(p.controls);
        p.controls.push_back(
            check_control(kStopOnText, "次テキスト表示時に音声を停止する", stop_on_text_));
        p.controls.push_back(
            check_control(kPanning, "人物の場所に合わせて音声をパンニング", panning_));
        p.controls.push_back(check_control(kMusicDown, "音声再生中にBGM音量を下げる", music_down_));
        p.controls.push_back(slider_control(kMusicDownVol, "", music_down_vol_, kVolumeSliderMax));
        return p;
    }

    void change(const FormDialogStep& step) override {
        // The sound controls see the step first; true means it was theirs. What is left matters
        // here just for Set, so Edit, Tab and Link steps are dropped.
        if (sound_.change(step) || step.action != FormAction::Set) {
            return;
        }
        switch (step.id) {
        case kStopOnText:
            stop_on_text_ = step.value != 0;
            break;
        case kPanning:
            panning_ = step.value != 0;
            break;
        case kMusicDown:
            music_down_ = step.value != 0;
            break;
        case kMusicDownVol:
            // The position goes through slider_position with the same maximum as at construction,
            // so both sources follow one rule.
            music_down_vol_ = slider_position(step.value, kVolumeSliderMax);
            break;
        default:
            break;
        }
    }

    void reset() override {
        // Panning goes back to the game's env value, the other voice options to fixed values. The
        // voice settings stay untouched until ok().
        panning_ = env_int(rt_.env, EnvInt::ISVOICEPANNING) != 0;
        stop_on_text_ = false;
        music_down_ = false;
        music_down_vol_ = 500;
        sound_.reset();
    }

    void ok() override {
        sound_.take();
        UserSettings& u = rt_.shell.user;
        u.voice_continue = stop_on_text_ ? 0 : 1;
        u.voice_panning = panning_ ? 1 : 0;
        u.voice_musicdown = music_down_ ? 1 : 0;
        u.voice_musicdown_vol = music_down_vol_;
    }

    // The page's own fields need no undoing, as they reach the settings in ok().
    void cancel() override { sound_.put_back(); }

  private:
    Runtime& rt_;
    SoundControls sound_;
    bool stop_on_text_ = false, panning_ = false, music_down_ = false;
    int32_t music_down_vol_ = 0;
};

} // namespace

std::unique_ptr<FormPageModel> make_volume_page(Runtime& rt) {
    return std::make_unique<VolumePage>(rt);
}

} // namespace tovrel
