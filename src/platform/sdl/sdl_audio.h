// The audio device through SDL (whichever back end SDL finds: PipeWire,
// PulseAudio, ALSA). Without a device, or once it is lost, the silent stand-in
// keeps the mixer moving in real time; a lost device is tried again every few
// seconds.
#pragma once

#include "platform/audio_device.h"
#include "platform/silent_audio.h"

#include <cstdint>

namespace tovrel {

class SdlAudio {
  public:
    SdlAudio() = default;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio() { close(); }

    // Always succeeds: a missing device means silence for now.
    bool open(const AudioFormat& format, AudioPull pull);
    void close();
    // A removed device (the SDL event's device id); switches to silence.
    void device_removed(uint32_t device);
    // Called with the events: tries the device again every few seconds.
    void retry(uint64_t now_ms);

  private:
    bool open_device();
    static void callback(void* self, uint8_t* stream, int len);

    AudioFormat format_;
    AudioPull pull_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    uint64_t last_try_ms_ = 0;
    SilentAudio silent_;
};

} // namespace tovrel
