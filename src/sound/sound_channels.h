// The channels' shared rules: names resolved to files, volumes from the
// player's settings and switches, the common starts of music, voices and
// sounds, and the operations other parts of the runtime call.
#pragma once

#include "sound/sound.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

// The script's name without folders and extension, with ".wav" when that
// resource exists, else ".ogg"; a missing one is reported as
// "FAMILY : ファイル[NAME]が存在しません" (when the settings ask for it).
std::optional<std::string> resolve_sound_file(Sound& sound, std::string_view name,
                                              std::string_view family);
// The same without a report.
bool sound_file_exists(Sound& sound, std::string_view name);

int32_t sound_setting(Sound& sound, SoundSetting s);
bool music_on(Sound& sound);
bool effects_on(Sound& sound);
bool talk_male_on(Sound& sound);
bool talk_female_on(Sound& sound);
// The user volume of the kind times the factor, / 1000.
int32_t scaled_volume(Sound& sound, SoundSetting volume, int32_t factor);
bool audio_usable(Sound& sound);
bool sound_skipping(Sound& sound);
bool choice_skip(Sound& sound);

void music_start(Sound& sound, std::string_view name, std::string_view loop_part, bool loop);
void music_stop(Sound& sound);
// The channel forgets its music (id 0, names cleared, factor 1000).
void music_forget(Sound& sound);
void music_save(Sound& sound);
void music_restore(Sound& sound);

// Channel n of 0..3 (the calls' sound, sound2, ...).
void sound_start(Sound& sound, int32_t n, std::string_view name, std::string_view loop_part,
                 bool loop);

// A voice: the male or female switch (or skip-next) decides whether it plays.
void play_voice(Sound& sound, std::string_view name, int32_t loop_digit, bool male_next,
                bool skip_next);
// The message window's voice record: play_voice with the voice flags, which
// then go back to their defaults (male-next off, skip-next VOICESKIPDEF).
void play_voice_record(Sound& sound, std::string_view name, int32_t loop_digit);
// The fast-voice start: the debug speed-up and the pending voice pan.
int32_t fast_voice_start(Sound& sound, const std::string& file, int32_t volume, bool loop,
                         std::optional<int32_t> pan);

// Start-up, movies that stop audio, loads and shutdown: every Stream ends and
// the channels are emptied, unless thread_end_all asked to keep them.
void reset_sound_state(Sound& sound);
// After the player changed a volume.
void apply_user_volume(Sound& sound);
// After the player changed the music or effect switches.
void apply_play_switches(Sound& sound);
SoundSaveState save_sound_state(Sound& sound);
void restore_sound_state(Sound& sound, const SoundSaveState& state);

} // namespace tovrel
