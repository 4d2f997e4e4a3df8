// What one saved game holds, as plain records: the snapshot a save point takes
// (thread 0's frames and values, the globals, the sound channels and the
// message log) and the thumbnail. The shell fills the sound and log records
// from their subsystems and gives them back after a load.
#pragma once

#include "persist/owned_values.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

inline constexpr size_t kSavedLogBytes = 40000;
inline constexpr size_t kSavedSoundChannels = 4;
inline constexpr int32_t kFullVolumeFactor = 1000;

// The channels a save records: names as resolved, factors 0..1000.
struct SavedSoundState {
    std::string music;                                    // at most 255 bytes
    std::string music_loop;                               // the loop part's name
    std::array<std::string, kSavedSoundChannels> sound{};      // at most 127 bytes each
    std::array<std::string, kSavedSoundChannels> sound_loop{}; // the same
    int32_t music_volume = kFullVolumeFactor;
    int32_t music_loop_flag = 0;
    int32_t voice_volume = kFullVolumeFactor;
    std::array<int32_t, kSavedSoundChannels> sound_volume{kFullVolumeFactor, kFullVolumeFactor,
                                                     kFullVolumeFactor, kFullVolumeFactor};
    bool operator==(const SavedSoundState&) const = default;
};

// The message window's shown flag and the log buffer, stored unchanged.
struct SavedMessageLog {
    int32_t window_flag = 0;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kSavedLogBytes, 0);
    bool operator==(const SavedMessageLog&) const = default;
};

// One call frame of thread 0; positions are offsets into the code block of
// the named script object, 0 for an empty target.
struct SavedFrame {
    std::string object;
    int32_t pos = 0;
    int32_t local_base = 0;
    int32_t stack_top = 0;
    int32_t result_mode = 0;
    int32_t line = 0;
    std::array<int32_t, 3> event_targets{};
    int32_t skip_target = 0;
    int32_t cleanup_target = 0;
    bool operator==(const SavedFrame&) const = default;
};

struct SaveSnapshot {
    std::string title;              // at most 127 bytes
    std::vector<SavedFrame> frames; // frame 0 first; none before the first save point
    OwnedValues globals;
    OwnedValues thread_globals;
    OwnedValues stack;
    SavedSoundState sound;
    SavedMessageLog log;

    void clear_lists() {
        frames.clear();
        globals.clear();
        thread_globals.clear();
        stack.clear();
    }
};

// w x h pixels of 3 bytes (blue, green, red), rows from the top; none at w = 0.
struct Thumbnail {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    bool empty() const { return width == 0; }
};

} // namespace tovrel
