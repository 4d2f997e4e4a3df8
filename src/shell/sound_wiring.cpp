/*
 * Joins the sound subsystem to the rest of the program in two stages: wire_sound installs its
 * calls and hooks, and start_sound later hands over the modes and starts the engine. Through the
 * hooks sound reads player settings and shows warnings without knowing the runtime.
 */
#include "shell/sound_wiring.h"

#include "base/text_format.h"
#include "shell/runtime_settings.h"
#include "sound/sound_calls.h"
#include "sound/sound_channels.h"

namespace tovrel {
namespace {

// Pairs the two enums by name, so their orders need not agree; a new SoundSetting needs its own
// case here.
Setting setting_of(SoundSetting s) {
    switch (s) {
    case SoundSetting::MusicVolume:
        return Setting::MusicVolume;
    case SoundSetting::VoiceVolume:
        return Setting::VoiceVolume;
    case SoundSetting::SoundVolume:
        return Setting::SoundVolume;
    case SoundSetting::PlayMusic:
        return Setting::PlayMusic;
    case SoundSetting::PlaySound:
        return Setting::PlaySound;
    case SoundSetting::TalkMale:
        return Setting::TalkMale;
    case SoundSetting::TalkFemale:
        return Setting::TalkFemale;
    case SoundSetting::ReprotNoVoice:
        return Setting::ReprotNoVoice;
    case SoundSetting::LogNoVoice:
        return Setting::LogNoVoice;
    case SoundSetting::FastVoicePlay:
        return Setting::FastVoicePlay;
    }
    // Reached only by a value that is none of the enumerators.
    return Setting::MusicVolume;
}

} // namespace

void wire_sound(Runtime& rt) {
    Sound& sound = rt.sound;
    rt.vm.sound = &sound;
    register_sound_calls(rt.vm.syscalls);
    // The hooks hold rt by reference, so rt must outlive them and stay in place.
    sound.hooks.setting = [&rt](SoundSetting s) { return read_runtime_setting(rt, setting_of(s)); };
    sound.engine.warning_box = [&rt](std::string_view text) { show_warning(rt.boxes, text); };
}

void start_sound(Runtime& rt) {
    rt.sound.voice_skip_default = env_int(rt.env, EnvInt::VOICESKIPDEF) != 0;
    rt.sound.channels.voice.skip_next = rt.sound.voice_skip_default;
    rt.sound.debug_mode = debug_mode(rt);
    // Last, so that the engine starts with the voice default and debug mode already set.
    audio_init(rt.sound.engine);
}

void show_sound_boxes(Runtime& rt) {
    for (const std::string& name : take_missing_files(rt.sound.engine)) {
        show_error(rt.boxes, sjis_format("ファイル[%s]が発見できませんでした。", name.c_str()));
    }
}

} // namespace tovrel
