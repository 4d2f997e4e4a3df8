// A stand-in for a missing or lost audio device: pulls the mixer at real-time
// pace and drops the bytes, so that play positions move on and nothing that
// waits for a sound to end stalls.
#pragma once

#include "platform/audio_device.h"

#include <atomic>
#include <thread>

namespace tovrel {

class SilentAudio {
  public:
    SilentAudio() = default;
    SilentAudio(const SilentAudio&) = delete;
    SilentAudio& operator=(const SilentAudio&) = delete;
    ~SilentAudio() { stop(); }

    void start(const AudioFormat& format, AudioPull pull);
    void stop();
    bool running() const { return thread_.joinable(); }

  private:
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

} // namespace tovrel
