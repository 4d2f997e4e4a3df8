// The sound subsystem's state: the audio engine and the channels scripts see
// (music, voice, sound channels 1 to 4, the two banks of 20 indexed channels),
// with the hooks through which it reads the player's settings and reaches the
// message window.
#pragma once

#include "sound/audio_engine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

struct Vm;

inline constexpr int32_t kIndexedChannels = 20;
inline constexpr int32_t kSoundChannels = 4;
inline constexpr int32_t kFullFactor = 1000;

// The player's settings the channels read: volumes and switches of the user
// settings, and the debug switches.
enum class SoundSetting {
    MusicVolume,
    VoiceVolume,
    SoundVolume,
    PlayMusic,
    PlaySound,
    TalkMale,
    TalkFemale,
    ReprotNoVoice,
    LogNoVoice,
    FastVoicePlay,
};

struct SoundHooks {
    std::function<int32_t(SoundSetting)> setting;
    // Hands a voice control record ("v%01d%s") to the message window, which
    // logs it and plays it through play_voice_record. False when there is no
    // message window to take it; the voice then plays at once.
    std::function<bool(std::string_view record)> voice_record;
};

struct MusicChannel {
    int32_t id = 0;
    std::string file, loop_file; // resolved names
    bool loop = true;
    int32_t factor = kFullFactor;
    std::string saved_file, saved_loop_file;
    bool saved_loop = false;
};

struct VoiceChannel {
    int32_t id = 0;
    std::string last_name;
    int32_t factor = kFullFactor;
    std::optional<int32_t> pending_pan;
    bool male_next = false;
    bool skip_next = false;
};

struct SoundChannel {
    int32_t id = 0;
    std::string file, loop_file;
    bool loop = false;
    int32_t factor = kFullFactor;
    std::optional<int32_t> pending_pan;
};

struct IndexedBank {
    std::array<int32_t, kIndexedChannels> ids{};
    std::array<std::string, kIndexedChannels> names;
    // The voice bank's pans are per channel, the sound bank's one is shared.
    std::array<std::optional<int32_t>, kIndexedChannels> pending_pans;
    std::optional<int32_t> shared_pan;
    int32_t factor = kFullFactor;
};

struct SoundChannels {
    MusicChannel music;
    VoiceChannel voice;
    std::array<SoundChannel, kSoundChannels> sounds;
    IndexedBank voice_ch;
    IndexedBank sound_ch;
};

// What a saved game keeps of the channels.
struct SoundSaveState {
    std::string music_file, music_loop_file;
    int32_t music_loop = 1;
    int32_t music_factor = kFullFactor;
    int32_t voice_factor = kFullFactor;
    std::array<std::string, kSoundChannels> sound_files, sound_loop_files;
    std::array<int32_t, kSoundChannels> sound_factors{kFullFactor, kFullFactor, kFullFactor,
                                                      kFullFactor};
};

struct Sound {
    Sound(Platform& p, Storage& s, Vm& v) : engine(p, s), vm(v) {}

    AudioEngine engine;
    Vm& vm;
    SoundHooks hooks;
    SoundChannels channels;
    // VOICESKIPDEF: skip-next after each voice record.
    bool voice_skip_default = false;
    // FastVoicePlay counts only in debug mode.
    bool debug_mode = false;
};

} // namespace tovrel
