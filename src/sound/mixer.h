// Our stand-in for the sound card's secondary buffers: looping rings of PCM
// with a play position, an attenuation in hundredths of a decibel, a pan and a
// playback frequency, mixed into the device's format on the device's thread.
// Every operation takes the device lock.
#pragma once

#include "platform/audio_device.h"
#include "sound/attenuation.h"
#include "sound/wave_format.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tovrel {

inline constexpr int32_t kNoAttenuationSet = std::numeric_limits<int32_t>::min();

class MixBuffer {
  public:
    MixBuffer(const WaveFormat& format, const uint8_t* initial, size_t size);

  private:
    friend class Mixer;
    template <int Bits, int Channels> void mix_into(int32_t* acc, size_t frames, uint32_t out_rate);

    std::vector<uint8_t> data_;
    WaveFormat format_;
    size_t frames_ = 0;
    uint64_t position_ = 0; // frames, 32.32 fixed point
    bool playing_ = false;
    int32_t attenuation_ = 0;
    int32_t last_attenuation_ = kNoAttenuationSet;
    int32_t pan_ = 0;
    uint32_t frequency_ = 0;
    StereoGain gain_{kUnityGain, kUnityGain};
};

class Mixer {
  public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The device's format; set before the device starts pulling.
    void set_output(const AudioFormat& format);

    // A buffer holding a copy of the bytes (whole frames of the format), newest
    // first in the list; null when the format cannot be played.
    MixBuffer* create_buffer(const WaveFormat& format, const std::vector<uint8_t>& initial);
    void release_buffer(MixBuffer* buffer);
    void release_all();
    size_t buffer_count();

    // Copies into the ring at the byte offset, wrapping at its end.
    bool write(MixBuffer* buffer, uint32_t offset, const uint8_t* bytes, size_t count);
    // The play position in bytes; nothing for a buffer that is not in the list.
    std::optional<uint32_t> play_position(MixBuffer* buffer);
    void set_position(MixBuffer* buffer, uint32_t byte_offset);
    void play(MixBuffer* buffer);
    void stop(MixBuffer* buffer);
    // Every call changes the volume: a value equal to the last one set is
    // moved by one hundredth of a decibel. The value set is returned.
    int32_t set_attenuation(MixBuffer* buffer, int32_t hundredths_db);
    void set_pan(MixBuffer* buffer, int32_t pan);
    // 0 is the format's own rate; others are held to 100..200000 Hz.
    void set_frequency(MixBuffer* buffer, int32_t hz);

    // Another sound of 16-bit stereo frames at the output rate (a movie's),
    // added to the mix; it fills up to frames frames and returns how many.
    // Empty: none.
    using FramePull = std::function<size_t(int16_t* stereo, size_t frames)>;
    void set_frame_source(FramePull pull);

    // The device's pull: whole frames of the output format.
    void mix(uint8_t* out, size_t bytes);

  private:
    bool listed(MixBuffer* buffer) const;

    std::mutex device_lock_;
    AudioFormat output_;
    std::vector<std::unique_ptr<MixBuffer>> buffers_; // newest first
    std::vector<int32_t> acc_;
    FramePull frame_source_;
    std::vector<int16_t> source_frames_;
};

} // namespace tovrel
