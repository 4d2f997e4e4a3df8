// The player's settings that the configuration dialogs edit and the scripts
// read, held for the whole run. The sound reads its volumes and switches here;
// the labels, captions and the selectable font are the scripts' and never
// stored.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tovrel {

inline constexpr int kVoiceLabels = 30;
inline constexpr int kVoiceCaptions = 15;

struct UserSettings {
    // 1000 is the game's normal speed; smaller is faster.
    int32_t effect_speed = 1000;
    int32_t moji_speed = 1000;
    int32_t auto_speed = 1000;
    // 0..1000.
    int32_t music_volume = 1000;
    int32_t voice_volume = 1000;
    int32_t sound_volume = 1000;
    // Switches, 1 or 0; talk_female is also the master switch of the voice levels.
    int32_t talk_male = 1;
    int32_t talk_female = 1;
    int32_t play_music = 1;
    int32_t play_sound = 1;
    int32_t voice_continue = 0;
    int32_t voice_panning = 0;
    int32_t voice_musicdown = 0;
    int32_t voice_musicdown_vol = 500;
    // 1000 enabled, 0 disabled.
    std::array<int32_t, kVoiceLabels> voice_levels = [] {
        std::array<int32_t, kVoiceLabels> levels{};
        levels.fill(1000);
        return levels;
    }();
    std::array<std::string, kVoiceLabels> voice_labels;     // Shift-JIS, at most 127 bytes
    std::array<std::string, kVoiceCaptions> voice_captions; // Shift-JIS, at most 127 bytes
    std::string font_name;          // the selectable font, Shift-JIS, at most 31 bytes
    int32_t font_proportional = 0;  // 0: fixed pitch wanted
    std::string always_listed_font; // listed whatever its pitch
};

} // namespace tovrel
