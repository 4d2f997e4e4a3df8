// The headless audio device on the virtual clock. Each sleep of the main thread
// moves time on in steps: the mixer is pulled for the time that passed, and the
// audio streaming thread, whose sleeps end only here, runs every wake-up that
// falls in the step before the clock goes on. Runs are thus the same every time.
// Everything pulled can be written to a WAV file (44100 Hz, 16-bit, stereo),
// with silence for the time before the device was opened.
#pragma once

#include "platform/audio_device.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace tovrel {

class VirtualAudio {
  public:
    static constexpr AudioFormat kFormat{44100, 2, 16};

    VirtualAudio() = default;
    VirtualAudio(const VirtualAudio&) = delete;
    VirtualAudio& operator=(const VirtualAudio&) = delete;
    ~VirtualAudio() { finish_capture(); }

    // Only kFormat is taken.
    bool open(const AudioFormat& format, AudioPull pull);
    void close();
    // Starts writing everything mixed to the file; false when it cannot be made.
    bool capture_to(const std::string& path);
    // Completes the file's header; later pulls are no longer written.
    void finish_capture();
    // Every byte pulled so far, kept when asked for (tests).
    void keep_in_memory() { keep_ = true; }
    const std::vector<uint8_t>& kept() const { return kept_bytes_; }

    // Main thread: time goes from its current value to `to` (ms).
    void advance_to(uint64_t to);

    // The streaming thread's side.
    void thread_begin();
    void thread_release();
    uint64_t thread_now();
    void thread_sleep(uint32_t ms);

  private:
    void pull_until(uint64_t ms);
    void write_bytes(const uint8_t* bytes, size_t count);

    std::mutex m_;
    std::condition_variable cv_;
    bool thread_present_ = false;
    bool thread_asleep_ = false;
    bool released_ = false;
    uint64_t thread_wake_ = 0;
    uint64_t thread_now_ = 0;
    uint64_t now_ = 0;

    AudioPull pull_; // main thread only
    uint64_t frames_done_ = 0;
    std::vector<uint8_t> scratch_;
    std::FILE* capture_ = nullptr;
    uint64_t captured_bytes_ = 0;
    bool keep_ = false;
    std::vector<uint8_t> kept_bytes_;
};

} // namespace tovrel
