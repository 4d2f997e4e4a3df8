// One playing sound: its files, the state of its source, its ring buffer in the
// mixer and the requests the main thread leaves for the streaming thread. Every
// field is guarded by the engine's stream lock.
#pragma once

#include "sound/ms_adpcm.h"
#include "sound/sound_resource.h"
#include "sound/wave_format.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovrel {

class MixBuffer;
struct OggDecoder;

inline constexpr uint32_t kRingBytes = 705600;
inline constexpr uint32_t kRefillDistance = 493920;

// What a source keeps between reads.
struct SourceState {
    SourceState();
    ~SourceState();
    SourceState(const SourceState&) = delete;
    SourceState& operator=(const SourceState&) = delete;

    std::optional<SoundResource> resource; // the file now read
    uint64_t data_offset = 0;              // inside the resource
    uint32_t read_position = 0;
    uint32_t data_length = 0;
    uint32_t read_chunk = 0;
    uint32_t output_chunk = 0;
    WaveFormat source_format;
    WaveFormat output_format;
    std::optional<AdpcmLayout> adpcm;
    std::unique_ptr<OggDecoder> ogg;
    // A switch to a file that could not be opened: nothing more is read.
    bool broken = false;
};

struct Stream {
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::string file_name, loop_name;     // lower-cased
    std::string queued_name, queued_loop; // empty: none
    SourceState source;
    MixBuffer* ring = nullptr;
    uint32_t write_cursor = 0;
    uint32_t play_cursor = 0;
    bool alive = false;
    int32_t loop = 0; // -1 loops, 0 plays once
    int32_t queued_loop_flag = 0;
    bool in_loop_part = false;
    bool played_through = false;
    int32_t first_pass_end = 0; // 0 none, -1 at the next write, else a time
    int32_t stop_time = 0;      // the same
    int32_t volume = 1000;
    bool volume_changed = false;
    int32_t fade_start = 0; // 0: no fade
    int32_t fade_duration = 1;
    int32_t fade_start_volume = 0;
    int32_t fade_delta = 0;
    bool stop_at_fade_end = false;
    int32_t pause_state = 0; // 0 playing, 1 pause asked, -1 paused
    bool resume_requested = false;
    bool pan_pending = false;
    int32_t pan = 0;
    bool frequency_pending = false;
    int32_t frequency = 0;
    bool fast_voice = false;
    int32_t id = 0;
};

// The source has read its data to the end: the first pass is over, and a
// sound that does not loop ends once what was written has been heard.
void stream_end_of_data(Stream& s);

} // namespace tovrel
