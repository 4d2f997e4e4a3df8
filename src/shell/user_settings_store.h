// The player's settings between the settings store and rt.shell.user: read
// once at start-up, each group written in the order the dialogs write it.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// Speeds, volumes, switches, voice options and the 30 voice levels, each with
// its default from the env file; then FastModeFlg_AR (the current flag when
// none is stored) through the interpreter's setter.
void load_user_settings(Runtime& rt);

// EffectSpeed, MojiSpeed, AutoSpeed.
void write_user_speeds(const Runtime& rt);
// MusicVolume, VoiceVolume, SoundVolume, TalkMale, TalkFemale, PlayMusic, PlaySound.
void write_user_sound(const Runtime& rt);
// VoiceContinue, VoicePanning, VoiceMusicdown, VoiceMusicdownVol.
void write_user_voice_options(const Runtime& rt);
// "VoiceSetupLvl%d" for 0 to 29.
void write_user_voice_levels(const Runtime& rt);

} // namespace tovrel
