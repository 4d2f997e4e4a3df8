// "VOICE_SETUP": a box for each voice the scripts labelled (ticked: off), the
// scripts' captions as rows, and "音声は全てOFF" over all of them.
#include "shell/config_controls.h"
#include "shell/config_models.h"
#include "shell/runtime_settings.h"
#include "sound/sound_channels.h"

#include <array>

namespace tovrel {
namespace {

// Voices 0..29, two to a row, row by row.
constexpr std::array<int32_t, kVoiceLabels> kVoiceBoxes = {
    1004, 1005, 1006, 1008, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023,
    1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038};
constexpr std::array<int32_t, kVoiceCaptions> kCaptionTexts = {
    1049, 1050, 1057, 1063, 1064, 1065, 1066, 1067, 1068, 1069, 1070, 1071, 1072, 1073, 1074};
constexpr int32_t kAllOff = 1039;

// The ticks are held in off_ and all_off_ and reach the settings in ok(), so cancel() and reset()
// have nothing to undo.
class VoiceSetupDialog : public FormDialog {
  public:
    explicit VoiceSetupDialog(Runtime& rt) : rt_(rt) {
        const UserSettings& u = rt.shell.user;
        for (size_t i = 0; i < off_.size(); ++i) {
            // A voice without a label starts unticked even at level 0, since it gets no box.
            off_[i] = !u.voice_labels[i].empty() && u.voice_levels[i] == 0;
        }
        all_off_ = u.talk_female == 0;
    }

    FormDialogView view() override {
        const UserSettings& u = rt_.shell.user;
        FormPage page;
        page.controls.push_back(text_control(0, "ＯＦＦにする音声をチェックしてください"));
        for (size_t row = 0; row < kCaptionTexts.size(); ++row) {
            if (!u.voice_captions[row].empty()) {
                page.controls.push_back(
                    text_control(kCaptionTexts[row], view_text(u.voice_captions[row])));
            }
            bool left = false;
            // Row r holds voices 2r and 2r + 1: row 0 shows 0 and 1, row 14 shows 28 and 29. This
            // needs twice as many labels as captions, or the index would run past voice_labels.
            for (size_t i = row * 2; i < row * 2 + 2; ++i) {
                if (u.voice_labels[i].empty()) {
                    continue;
                }
                FormControl box =
                    check_control(kVoiceBoxes[i], view_text(u.voice_labels[i]), off_[i]);
                // The second box joins the line of the first one if that was shown. When just the
                // right-hand voice has a label, left is still false and its box starts the line.
                box.same_line = left;
                left = true;
                page.controls.push_back(box);
            }
        }
        page.controls.push_back(check_control(kAllOff, "音声は全てOFF", all_off_));
        return {"VOICE_SETUP", "音声個別設定", {page}, 0, false, true};
    }

    void change(const FormDialogStep& step) override {
        if (step.action != FormAction::Set) {
            return;
        }
        // The kAllOff id is not among kVoiceBoxes, so this tick leaves the single voices' ticks as
        // they were.
        if (step.id == kAllOff) {
            all_off_ = step.value != 0;
        }
        for (size_t i = 0; i < kVoiceBoxes.size(); ++i) {
            if (step.id == kVoiceBoxes[i] && !rt_.shell.user.voice_labels[i].empty()) {
                off_[i] = step.value != 0;
            }
        }
    }

    void reset() override {}

    void ok() override {
        UserSettings& u = rt_.shell.user;
        // The switch over the whole is stored apart from the levels, so unticking it later brings
        // back the choice made for the single voices.
        u.talk_female = all_off_ ? 0 : 1;
        write_named_setting(rt_, "IsTalkFemale", u.talk_female);
        for (size_t i = 0; i < off_.size(); ++i) {
            // A voice without a box keeps its level.
            if (!u.voice_labels[i].empty()) {
                // A nonzero level becomes kVoiceSetupOn here when its box is unticked; a level of
                // 0 shows as a tick the next time the dialog is made.
                u.voice_levels[i] = off_[i] ? 0 : kVoiceSetupOn;
            }
            write_named_setting(rt_, voice_setup_name(int(i)), u.voice_levels[i]);
        }
        write_runtime_setting(rt_, Setting::TalkFemale, u.talk_female);
        apply_play_switches(rt_.sound);
    }

    void cancel() override {}

  private:
    Runtime& rt_;
    // The ticked boxes.
    std::array<bool, kVoiceLabels> off_{};
    bool all_off_ = false;
};

} // namespace

std::unique_ptr<FormDialog> make_voice_setup_dialog(Runtime& rt) {
    return std::make_unique<VoiceSetupDialog>(rt);
}

} // namespace tovrel
