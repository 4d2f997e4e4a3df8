/*
 * Copies the player's settings between the settings store and rt.shell.user. Loading fills the
 * fields one at a time and finally passes the fast mode flag to the interpreter, which holds it
 * outside UserSettings. Saving is split into four groups, so a caller can store one without
 * touching the others. The write functions take their values from rt.shell.user, so a change has
 * to be placed there first.
 */
#include "shell/user_settings_store.h"

#include "shell/runtime_settings.h"
#include "vm/skip_modes.h"

namespace tovrel {

void load_user_settings(Runtime& rt) {
    UserSettings& u = rt.shell.user;
    u.effect_speed = read_runtime_setting(rt, Setting::EffectSpeed);
    u.moji_speed = read_runtime_setting(rt, Setting::MojiSpeed);
    u.auto_speed = read_runtime_setting(rt, Setting::AutoSpeed);
    u.music_volume = read_runtime_setting(rt, Setting::MusicVolume);
    u.voice_volume = read_runtime_setting(rt, Setting::VoiceVolume);
    u.sound_volume = read_runtime_setting(rt, Setting::SoundVolume);
    u.talk_male = read_runtime_setting(rt, Setting::TalkMale);
    u.talk_female = read_runtime_setting(rt, Setting::TalkFemale);
    u.play_music = read_runtime_setting(rt, Setting::PlayMusic);
    u.play_sound = read_runtime_setting(rt, Setting::PlaySound);
    u.voice_continue = read_runtime_setting(rt, Setting::VoiceContinue);
    u.voice_panning = read_runtime_setting(rt, Setting::VoicePanning);
    u.voice_musicdown = read_runtime_setting(rt, Setting::VoiceMusicdown);
    u.voice_musicdown_vol = read_runtime_setting(rt, Setting::VoiceMusicdownVol);
    // The loop indexes voice_levels, which has kVoiceLabels elements, so kVoiceSetupCount must not
    // exceed that size. A level with no stored value falls back to kVoiceSetupOn.
    for (int i = 0; i < kVoiceSetupCount; ++i) {
        u.voice_levels[size_t(i)] = read_named_setting(rt, voice_setup_name(i), kVoiceSetupOn);
    }
    // The fallback is the flag's present value, so with nothing stored the setter receives what
    // the scheduler already holds. None of the write functions below stores this flag.
    set_fast_mode_ar(rt.vm,
                     read_named_setting(rt, "FastModeFlg_AR", rt.vm.sched.skip.fast_mode_ar));
}

void write_user_speeds(const Runtime& rt) {
    const UserSettings& u = rt.shell.user;
    write_runtime_setting(rt, Setting::EffectSpeed, u.effect_speed);
    write_runtime_setting(rt, Setting::MojiSpeed, u.moji_speed);
    write_runtime_setting(rt, Setting::AutoSpeed, u.auto_speed);
}

// The seven values go out whether or not they changed, volumes before switches.
void write_user_sound(const Runtime& rt) {
    const UserSettings& u = rt.shell.user;
    write_runtime_setting(rt, Setting::MusicVolume, u.music_volume);
    write_runtime_setting(rt, Setting::VoiceVolume, u.voice_volume);
    write_runtime_setting(rt, Setting::SoundVolume, u.sound_volume);
    write_runtime_setting(rt, Setting::TalkMale, u.talk_male);
    write_runtime_setting(rt, Setting::TalkFemale, u.talk_female);
    write_runtime_setting(rt, Setting::PlayMusic, u.play_music);
    write_runtime_setting(rt, Setting::PlaySound, u.play_sound);
}

void write_user_voice_options(const Runtime& rt) {
    const UserSettings& u = rt.shell.user;
    write_runtime_setting(rt, Setting::VoiceContinue, u.voice_continue);
    write_runtime_setting(rt, Setting::VoicePanning, u.voice_panning);
    write_runtime_setting(rt, Setting::VoiceMusicdown, u.voice_musicdown);
    write_runtime_setting(rt, Setting::VoiceMusicdownVol, u.voice_musicdown_vol);
}

// The names come from the same voice_setup_name(i) that loading uses, which keeps index i tied to
// one stored entry in both directions. Naming them differently here would make the next load miss
// the saved levels.
void write_user_voice_levels(const Runtime& rt) {
    for (int i = 0; i < kVoiceSetupCount; ++i) {
        write_named_setting(rt, voice_setup_name(i), rt.shell.user.voice_levels[size_t(i)]);
    }
}

} // namespace tovrel
