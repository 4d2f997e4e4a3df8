/*
 * Lets the sound subsystem reach the player's settings, the debug settings and the message boxes
 * through hooks, so a changed volume is seen the next time the sound asks for it, with no copy to
 * update.
 */
#include "shell/sound_wiring.h"

#include "base/text_format.h"
#include "sound/sound_calls.h"
#include "sound/sound_channels.h"

namespace tovrel {
namespace {

// The volumes and switches the player set; the sound combines them (a switch
// counts only while its volume is not 0).
int32_t user_sound_setting(const Runtime& rt, SoundSetting s) {
    const UserSettings& u = rt.shell.user;
    const DebugSettings& d = rt.vm.debug.settings;
    switch (s) {
    case SoundSetting::MusicVolume:
        return u.music_volume;
    case SoundSetting::VoiceVolume:
        return u.voice_volume;
    case SoundSetting::SoundVolume:
        return u.sound_volume;
    case SoundSetting::PlayMusic:
        return u.play_music;
    case SoundSetting::PlaySound:
        return u.play_sound;
    case SoundSetting::TalkMale:
        return u.talk_male;
    case SoundSetting::TalkFemale:
        return u.talk_female;
    case SoundSetting::ReprotNoVoice:
        // The debug switches are bools, turned into 1 or 0 to fit the hook's integer result.
        return d.report_no_voice ? 1 : 0;
    case SoundSetting::LogNoVoice:
        return d.log_no_voice ? 1 : 0;
    case SoundSetting::FastVoicePlay:
        return d.fast_voice_play ? 1 : 0;
    }
    // A value outside the cases above reads as 0, the same as a switch that is off.
    return 0;
}

} // namespace

void wire_sound(Runtime& rt) {
    Sound& sound = rt.sound;
    rt.vm.sound = &sound;
    register_sound_calls(rt.vm.syscalls);
    // Capturing by reference holds because Runtime cannot be copied and owns the sound that keeps
    // this hook.
    sound.hooks.setting = [&rt](SoundSetting s) { return user_sound_setting(rt, s); };
    sound.engine.warning_box = [&rt](std::string_view text) { show_warning(rt.boxes, text); };
}

void start_sound(Runtime& rt) {
    rt.sound.voice_skip_default = env_int(rt.env, EnvInt::VOICESKIPDEF) != 0;
    // The first voice starts from the same default: VOICESKIPDEF 1 makes both flags true, 0 makes
    // both false.
    rt.sound.channels.voice.skip_next = rt.sound.voice_skip_default;
    rt.sound.debug_mode = debug_mode(rt);
    audio_init(rt.sound.engine);
}

void show_sound_boxes(Runtime& rt) {
    for (const std::string& name : take_missing_files(rt.sound.engine)) {
        show_error(rt.boxes, sjis_format("ファイル[%s]が発見できませんでした。", name.c_str()));
    }
}

} // namespace tovrel
