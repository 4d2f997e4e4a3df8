// Sound that a mixer pulls: 44,100 Hz, 16-bit, two interleaved channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tovrel {

inline constexpr int32_t kPcmRate = 44100;
inline constexpr int32_t kPcmChannels = 2;

class PcmPullSource {
  public:
    virtual ~PcmPullSource() = default;
    // Fills up to frames stereo frames (2 x frames samples); returns how many
    // were written. Called from the mixer's thread.
    virtual size_t pull(int16_t* out, size_t frames) = 0;
};

// A movie's decoded sound: the decoder pushes on the main thread, the mixer
// pulls on its own; at most one second is kept (the oldest goes when more
// arrives, so a movie nobody listens to never holds memory). The volume is
// 0..1000.
class PcmQueue final : public PcmPullSource {
  public:
    void push(const int16_t* samples, size_t frames);
    size_t pull(int16_t* out, size_t frames) override;
    void set_volume(int32_t volume);
    void clear();
    size_t queued_frames();

  private:
    std::mutex lock_;
    std::vector<int16_t> ring_ = std::vector<int16_t>(size_t(kPcmRate) * kPcmChannels);
    size_t read_ = 0;  // sample index
    size_t count_ = 0; // samples queued
    int32_t volume_ = 1000;
};

} // namespace tovrel
