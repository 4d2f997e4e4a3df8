/*
 * Holds working copies of three volumes and the off switches for a dialog or page. Steps change
 * the copies, and a move of the music slider also goes into the player's settings at once, to be
 * heard. The owner then calls take to keep the copies or put_back to undo that preview. The box
 * for male voices can be absent, and add_to, change and take all allow for it.
 */
#include "shell/config_sound_controls.h"

#include "shell/config_controls.h"
#include "sound/sound_channels.h"

namespace tovrel {
namespace {

constexpr int32_t kMusic = 1001, kVoice = 1002, kSound = 1003;
constexpr int32_t kMaleOff = 1004, kFemaleOff = 1005, kMusicOff = 1006, kSoundOff = 1008;

} // namespace

SoundControls::SoundControls(Runtime& rt) : rt_(rt) {
    const UserSettings& u = rt.shell.user;
    music_ = slider_position(u.music_volume, kVolumeSliderMax);
    voice_ = slider_position(u.voice_volume, kVolumeSliderMax);
    sound_ = slider_position(u.sound_volume, kVolumeSliderMax);
    // The settings say "on" and the boxes say "off", so a stored 0 becomes a tick; take turns it
    // round again.
    male_off_ = u.talk_male == 0;
    female_off_ = u.talk_female == 0;
    music_off_ = u.play_music == 0;
    sound_off_ = u.play_sound == 0;
    // The stored value itself is kept, not what slider_position made of it, so put_back restores
    // exactly what was there.
    music_before_ = u.music_volume;
    std::string alt = env_string(rt.env, EnvText::ALTGENDER);
    male_text_ = "男性の音声をＯＦＦ";
    female_text_ = "女性の音声をＯＦＦ";
    // ALTGENDER is tested before GENDERFREE: a text other than "-" labels the first box and keeps
    // it, even when GENDERFREE is set.
    if (alt != "-") {
        male_text_ = view_text(alt);
        female_text_ = "音声をＯＦＦ";
    } else if (env_int(rt.env, EnvInt::GENDERFREE) != 0) {
        has_male_box_ = false;
        female_text_ = "音声をＯＦＦ";
    }
}

void SoundControls::add_to(std::vector<FormControl>& controls) const {
    controls.push_back(slider_control(kMusic, "音楽", music_, kVolumeSliderMax));
    controls.push_back(slider_control(kVoice, "音声", voice_, kVolumeSliderMax));
    controls.push_back(slider_control(kSound, "効果音", sound_, kVolumeSliderMax));
    if (has_male_box_) {
        controls.push_back(check_control(kMaleOff, male_text_, male_off_));
    }
    controls.push_back(check_control(kFemaleOff, female_text_, female_off_));
    controls.push_back(check_control(kMusicOff, "音楽をＯＦＦ", music_off_));
    controls.push_back(check_control(kSoundOff, "効果音をOFF", sound_off_));
}

bool SoundControls::change(const FormDialogStep& step) {
    if (step.action != FormAction::Set) {
        return false;
    }
    bool ticked = step.value != 0;
    switch (step.id) {
    case kMusic:
        // The copy has to be set before the preview, which reads music_.
        music_ = slider_position(step.value, kVolumeSliderMax);
        preview();
        return true;
    case kVoice:
        voice_ = slider_position(step.value, kVolumeSliderMax);
        return true;
    case kSound:
        sound_ = slider_position(step.value, kVolumeSliderMax);
        return true;
    case kMaleOff:
        if (has_male_box_) {
            male_off_ = ticked;
        }
        // Without its box this id is answered like an unknown one, and the switch keeps its value.
        return has_male_box_;
    case kFemaleOff:
        female_off_ = ticked;
        return true;
    case kMusicOff:
        music_off_ = ticked;
        return true;
    case kSoundOff:
        sound_off_ = ticked;
        return true;
    default:
        return false;
    }
}

void SoundControls::reset() {
    const EnvSettings& env = rt_.env;
    music_ = slider_position(env_int(env, EnvInt::MUSICVOL), kVolumeSliderMax);
    voice_ = slider_position(env_int(env, EnvInt::VOICEVOL), kVolumeSliderMax);
    sound_ = slider_position(env_int(env, EnvInt::SOUNDVOL), kVolumeSliderMax);
    male_off_ = env_int(env, EnvInt::ISTALKMALE) == 0;
    female_off_ = env_int(env, EnvInt::ISTALKFEMALE) == 0;
    music_off_ = env_int(env, EnvInt::ISPLAYMUSIC) == 0;
    sound_off_ = env_int(env, EnvInt::ISPLAYSOUND) == 0;
    // The music has to follow here as well, or it would go on at the old volume while the slider
    // shows the default.
    preview();
}

// Only the settings change here; unlike preview and put_back this does not call apply_user_volume.
void SoundControls::take() const {
    UserSettings& u = rt_.shell.user;
    u.music_volume = music_;
    u.voice_volume = voice_;
    u.sound_volume = sound_;
    // Without its box the male switch stays as it was.
    if (has_male_box_) {
        u.talk_male = male_off_ ? 0 : 1;
    }
    u.talk_female = female_off_ ? 0 : 1;
    u.play_music = music_off_ ? 0 : 1;
    u.play_sound = sound_off_ ? 0 : 1;
}

// Voice and effect volumes need no undoing, because they stay in the members until take. After
// take this would overwrite the newly chosen music volume, so it belongs to the cancel path.
void SoundControls::put_back() const {
    rt_.shell.user.music_volume = music_before_;
    apply_user_volume(rt_.sound);
}

void SoundControls::preview() const {
    rt_.shell.user.music_volume = music_;
    apply_user_volume(rt_.sound);
}

} // namespace tovrel
