// The audio engine: the output device behind our mixer, the silent buffer, the
// list of Streams and the streaming thread that keeps their rings filled.
// Locks, always taken in this order: the stream lock (the list and every
// Stream field), the service lock (one service cycle at a time) and the
// device lock (inside the mixer). The main thread only leaves requests in the
// Stream records; the streaming thread carries them out.
#pragma once

#include "platform/platform.h"
#include "sound/mixer.h"
#include "sound/stream.h"
#include "storage/storage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tovrel {

inline constexpr uint32_t kSilentBufferBytes = 176400;
inline constexpr uint32_t kServiceIntervalMs = 80;
inline constexpr uint32_t kCycleSleepMs = 100;
inline constexpr uint32_t kStreamSleepMs = 10;
inline constexpr int32_t kDeadlineWindowMs = 79999;

struct AudioEngine {
    AudioEngine(Platform& p, Storage& s) : platform(p), storage(s) {}
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    Platform& platform;
    Storage& storage;
    Mixer mixer;
    // The warning when no output could be made (main thread; Shift-JIS).
    std::function<void(std::string_view text)> warning_box;

    std::atomic<bool> initialized{false};
    bool failed = false;
    MixBuffer* silent_buffer = nullptr;

    std::mutex stream_lock;
    // A Stream was added or the thread must end (with the stream lock).
    std::condition_variable streams_changed;
    std::mutex service_lock;
    std::list<std::unique_ptr<Stream>> streams; // newest first
    int32_t id_counter = 0;
    bool fast_voice_once = false;
    int32_t pending_pan_once = 0;

    bool thread_started = false;
    std::atomic<bool> quit{false};
    std::thread thread;
    int32_t last_service = 0; // streaming thread only

    // Files the streaming thread could not open, for the main thread's box.
    std::mutex box_lock;
    std::vector<std::string> missing_files;
};

// 0 ready, 1 failed now, -1 failed before.
int32_t audio_init(AudioEngine& e);

int32_t stream_start(AudioEngine& e, std::string_view file, std::string_view loop_part,
                     int32_t volume, bool loop);
void stream_queue_next(AudioEngine& e, int32_t id, std::string_view file,
                       std::string_view loop_part, bool loop);
void stream_set_volume(AudioEngine& e, int32_t id, int32_t volume);
void stream_fade(AudioEngine& e, int32_t id, int32_t target, int32_t duration_ms);
void stream_fade_out(AudioEngine& e, int32_t id, int32_t target, int32_t duration_ms);
void stream_stop(AudioEngine& e, int32_t id);
// 0 none or ending, -1 past its first pass, 1 playing.
int32_t stream_status(AudioEngine& e, int32_t id);
void stream_clear_played(AudioEngine& e, int32_t id);
void stream_pause(AudioEngine& e, int32_t id);
void stream_resume(AudioEngine& e, int32_t id);
void stream_set_pan(AudioEngine& e, int32_t id, int32_t pan);
void stream_set_frequency(AudioEngine& e, int32_t id, int32_t hz);
void set_fast_voice(AudioEngine& e);
void set_pending_pan(AudioEngine& e, int32_t pan);
// Every Stream ends; returns once the streaming thread has removed them all.
// The first call starts the streaming thread.
void stop_all_streams(AudioEngine& e);

// The names of files that could not be opened since the last call.
std::vector<std::string> take_missing_files(AudioEngine& e);
// Whether any Stream exists (the streaming thread then services it).
bool has_streams(AudioEngine& e);

// The script clock's idea of time on the main thread, as 32-bit milliseconds.
int32_t engine_now(AudioEngine& e);

} // namespace tovrel
