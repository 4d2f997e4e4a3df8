/*
 * Lets callers start, alter and end Streams by id while a separate streaming thread does the
 * playing. stream_start opens the output on first use and returns an id; the other stream calls
 * find that id under the stream lock and leave flags or values in its record. Stopping only clears
 * alive, and the record stays listed until the streaming thread removes it. That thread is created
 * by the first stop_all_streams call, not by audio_init or stream_start.
 */
#include "sound/audio_engine.h"

#include "base/sjis.h"
#include "base/text_format.h"
#include "sound/sound_source.h"
#include "sound/stream_service.h"

#include <algorithm>
#include <utility>

namespace tovrel {
namespace {

// Tried in this order; the first format the platform accepts is kept.
constexpr AudioFormat kPrimaryFormats[] = {{44100, 2, 16}, {22050, 2, 16}, {22050, 1, 16}};
constexpr uint32_t kStopAllSleepMs = 50;

// The caller must hold the stream lock and use the pointer only while holding it, as the streaming
// thread removes Streams.
Stream* find_stream(AudioEngine& e, int32_t id) {
    if (id == 0) {
        return nullptr;
    }
    for (const auto& s : e.streams) {
        if (s->id == id) {
            return s.get();
        }
    }
    return nullptr;
}

// Runs the change on the Stream with that id, under the stream lock.
template <typename Change> void with_stream(AudioEngine& e, int32_t id, Change change) {
    // An unknown id is ignored without a report. The change runs with the lock held, so it must
    // not call a function that takes the lock again: std::mutex is not recursive.
    std::lock_guard lock(e.stream_lock);
    if (Stream* s = find_stream(e, id)) {
        change(*s);
    }
}

// Times 0 and -1 mean "none" and "to be computed"; a clock that shows one of
// them counts as a moment later.
int32_t as_time(int32_t t) {
    return t == 0 || t == -1 ? 1 : t;
}

} // namespace

AudioEngine::~AudioEngine() {
    if (thread.joinable()) {
        {
            // Setting quit under the lock that goes with streams_changed keeps the thread from
            // missing the wake-up between its check and its wait.
            std::lock_guard lock(stream_lock);
            quit = true;
        }
        streams_changed.notify_all();
        platform.audio_thread_release();
        // The join comes before the device closes and the members are destroyed, because the
        // thread works on them through a reference to this engine.
        thread.join();
    }
    if (initialized) {
        platform.close_audio();
    }
}

int32_t engine_now(AudioEngine& e) {
    // Keeps the low 32 bits, so the time wraps into negative values: 2147483648 ms reads as
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(e.platform.now_ms()));
}

int32_t audio_init(AudioEngine& e) {
    if (e.initialized) {
        return 0;
    }
    // A failure is remembered: later calls do not try the device again, and the warning appears
    // once.
    if (e.failed) {
        return -1;
    }
    for (const AudioFormat& f : kPrimaryFormats) {
        e.mixer.set_output(f);
        if (e.platform.open_audio(f, [&e](uint8_t* bytes, size_t n) { e.mixer.mix(bytes, n); })) {
            e.initialized = true;
            WaveFormat first = pcm16_format(2, 44100);
            // The buffer holds one second of silence: 44100 frames x 2 channels x 2 bytes =
            // 176400. It keeps this format even when the output fell back to a lower one.
            e.silent_buffer =
                e.mixer.create_buffer(first, std::vector<uint8_t>(kSilentBufferBytes, 0));
            e.mixer.set_position(e.silent_buffer, 0);
            e.mixer.play(e.silent_buffer);
            return 0;
        }
    }
    e.mixer.release_all();
    e.failed = true;
    if (e.warning_box) {
        e.warning_box(sjis_text("DirectSoundのイニシャライズに失敗しました"));
    }
    return 1;
}

int32_t stream_start(AudioEngine& e, std::string_view file, std::string_view loop_part,
                     int32_t volume, bool loop) {
    if (audio_init(e) != 0) {
        // 0 is no valid id, since ids are counted up from 1; passing it to the other stream calls
        // does nothing.
        return 0;
    }
    std::lock_guard lock(e.stream_lock);
    auto s = std::make_unique<Stream>();
    s->loop = loop ? -1 : 0;
    s->volume = volume;
    s->alive = true;
    // The fast voice and pan requests apply to one Stream only and are cleared below once it has
    // taken them. A pending pan of 0 means that none was asked for.
    s->fast_voice = e.fast_voice_once;
    if (e.pending_pan_once != 0) {
        s->pan_pending = true;
        s->pan = e.pending_pan_once;
    }
    s->file_name = sjis::to_lower(file);
    s->loop_name = sjis::to_lower(loop_part);
    s->id = ++e.id_counter;
    // The id is copied now because s is empty after the move into the list.
    int32_t id = s->id;
    e.streams.push_front(std::move(s));
    e.streams_changed.notify_all();
    e.fast_voice_once = false;
    e.pending_pan_once = 0;
    return id;
}

void stream_queue_next(AudioEngine& e, int32_t id, std::string_view file,
                       std::string_view loop_part, bool loop) {
    with_stream(e, id, [&](Stream& s) {
        if (s.alive) {
            s.played_through = false;
            // loop becomes -1 whatever the caller asked; the caller's choice is kept in
            // queued_loop_flag.
            s.loop = -1;
            s.queued_loop_flag = loop ? -1 : 0;
            s.first_pass_end = 0;
        }
        s.queued_name = sjis::to_lower(file);
        s.queued_loop = sjis::to_lower(loop_part);
        queue_source_next(s, loop);
    });
}

void stream_set_volume(AudioEngine& e, int32_t id, int32_t volume) {
    with_stream(e, id, [&](Stream& s) {
        s.volume = volume;
        s.volume_changed = true;
        // A fade_start of 0 means no fade, so setting a volume directly cancels a running one.
        s.fade_start = 0;
    });
}

void stream_fade(AudioEngine& e, int32_t id, int32_t target, int32_t duration_ms) {
    int32_t now = as_time(engine_now(e));
    with_stream(e, id, [&](Stream& s) {
        s.fade_start = now;
        // At least 1 ms, so the duration is never zero. From volume 1000 to target 300 the delta
        // is -700.
        s.fade_duration = std::max(1, duration_ms);
        s.fade_start_volume = s.volume;
        s.fade_delta = target - s.volume;
        // Fading again after stream_fade_out withdraws its stop, and the Stream lives on.
        s.stop_at_fade_end = false;
    });
}

void stream_fade_out(AudioEngine& e, int32_t id, int32_t target, int32_t duration_ms) {
    int32_t now = as_time(engine_now(e));
    with_stream(e, id, [&](Stream& s) {
        // Without a ring there is nothing to fade, and without a duration no time to do it in, so
        // the Stream ends at once.
        if (!s.ring || duration_ms <= 0) {
            s.alive = false;
            return;
        }
        s.fade_start = now;
        s.fade_duration = duration_ms;
        s.fade_start_volume = s.volume;
        s.fade_delta = target - s.volume;
        s.stop_at_fade_end = true;
    });
}

void stream_stop(AudioEngine& e, int32_t id) {
    with_stream(e, id, [](Stream& s) { s.alive = false; });
}

int32_t stream_status(AudioEngine& e, int32_t id) {
    int32_t status = 0;
    with_stream(e, id, [&](Stream& s) {
        if (s.alive) {
            status = s.played_through ? -1 : 1;
        }
    });
    return status;
}

void stream_clear_played(AudioEngine& e, int32_t id) {
    with_stream(e, id, [](Stream& s) { s.played_through = false; });
}

void stream_pause(AudioEngine& e, int32_t id) {
    with_stream(e, id, [](Stream& s) {
        // Pausing twice changes nothing, so a second pause does not take back a resume already
        // requested.
        if (s.pause_state == 0) {
            s.pause_state = 1;
            s.resume_requested = false;
        }
    });
}

void stream_resume(AudioEngine& e, int32_t id) {
    with_stream(e, id, [](Stream& s) {
        if (s.pause_state != 0) {
            // pause_state is left as it is; leaving the pause is the streaming thread's work.
            s.resume_requested = true;
        }
    });
}

void stream_set_pan(AudioEngine& e, int32_t id, int32_t pan) {
    with_stream(e, id, [&](Stream& s) {
        s.pan_pending = true;
        s.pan = pan;
    });
}

void stream_set_frequency(AudioEngine& e, int32_t id, int32_t hz) {
    with_stream(e, id, [&](Stream& s) {
        s.frequency_pending = true;
        s.frequency = hz;
    });
}

void set_fast_voice(AudioEngine& e) {
    std::lock_guard lock(e.stream_lock);
    e.fast_voice_once = true;
}

void set_pending_pan(AudioEngine& e, int32_t pan) {
    // The value waits for the next stream_start; setting 0 withdraws an earlier request.
    std::lock_guard lock(e.stream_lock);
    e.pending_pan_once = pan;
}

void stop_all_streams(AudioEngine& e) {
    if (!e.thread_started) {
        // Raising a thread above normal needs privileges a desktop user lacks;
        // the thread runs at the normal priority.
        e.platform.audio_thread_begin();
        e.thread = std::thread([&e] { run_streaming_thread(e); });
        e.thread_started = true;
    }
    {
        // The lock is released before the wait below, because the streaming thread needs it to
        // remove the Streams. For the same reason a caller must not hold it, and the streaming
        // thread must not call this function.
        std::lock_guard lock(e.stream_lock);
        for (const auto& s : e.streams) {
            s->alive = false;
        }
    }
    for (;;) {
        {
            std::lock_guard lock(e.stream_lock);
            if (e.streams.empty()) {
                // Requests meant for a Stream that was not started yet are dropped, so they cannot
                // reach the first one after the stop.
                e.fast_voice_once = false;
                e.pending_pan_once = 0;
                return;
            }
        }
        e.platform.sleep_ms(kStopAllSleepMs);
    }
}

std::vector<std::string> take_missing_files(AudioEngine& e) {
    std::lock_guard lock(e.box_lock);
    // Taking and emptying the list in one step under the lock hands each recorded entry out once.
    return std::exchange(e.missing_files, {});
}

bool has_streams(AudioEngine& e) {
    std::lock_guard lock(e.stream_lock);
    // The answer can be out of date as soon as the lock is released.
    return !e.streams.empty();
}

} // namespace tovrel
