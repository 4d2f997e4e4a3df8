/*
 * Keeps the ring of each playing Stream filled ahead of the play position and drops the Stream
 * once its sound has been heard or it is ended. The thread loop sleeps, checks whether a cycle is
 * due, then walks the list and services one Stream at a time under the stream and service locks. A
 * Stream without a ring is opened and started first; from then on the play cursor read from the
 * mixer decides when another chunk is written. Clearing alive is what leads to removal, at the end
 * of that Stream's turn.
 */
#include "sound/stream_service.h"

#include "sound/attenuation.h"
#include "sound/fast_voice.h"
#include "sound/sound_source.h"

#include <cstdlib>
#include <vector>

namespace tovrel {
namespace {

using StreamList = std::list<std::unique_ptr<Stream>>;

int32_t thread_now(AudioEngine& e) {
    return static_cast<int32_t>(static_cast<uint32_t>(e.platform.audio_thread_now_ms()));
}

// now - then on the wrapping 32-bit clock.
int64_t elapsed(int32_t now, int32_t then) {
    // The unsigned subtraction keeps the difference right across the wrap: from 0x7FFFFFFE to
    // 0x80000002 is 4 ms.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

// Everything written so far has been heard at this time.
int32_t heard_time(const Stream& s, int32_t now) {
    // Bytes written but not yet played. With the write cursor at 35280 and the play cursor at
    // 670320 this is -635040 + 705600 = 70560, or 400 ms at 176400 bytes per second.
    int64_t d = static_cast<int64_t>(s.write_cursor) - s.play_cursor;
    if (s.write_cursor < s.play_cursor) {
        d += kRingBytes;
    }
    int64_t per_second = std::max<uint32_t>(s.source.output_format.bytes_per_second, 1);
    auto t = static_cast<int32_t>(static_cast<uint32_t>(now) +
                                  static_cast<uint32_t>(d * 1000 / per_second));
    // 0 and -1 have meanings of their own in first_pass_end and stop_time, so a time that lands on
    // either becomes 1.
    return t == 0 || t == -1 ? 1 : t;
}

uint8_t silence_byte(const Stream& s) {
    // 8-bit PCM is unsigned with its middle at 0x80; 16-bit samples are signed, so zero bytes are
    // silent.
    return s.source.output_format.bits == 8 ? 0x80 : 0;
}

// n chunks from the source (or silence) into the ring at the write cursor.
void write_chunks(AudioEngine& e, Stream& s, int32_t n, int32_t now) {
    std::vector<uint8_t> bytes;
    // Taken before the read, which may itself set stop_time at the end of the data; the bytes of
    // that last read are still written.
    const bool ending = s.stop_time != 0;
    if (!ending) {
        bytes = read_source(e.storage, s, n);
    }
    // Silence has to overwrite the ring, or it would loop round and play old sound again.
    if (ending || bytes.empty()) {
        bytes.assign(static_cast<size_t>(n) * s.source.output_chunk, silence_byte(s));
    }
    const WaveFormat& out = s.source.output_format;
    if (s.fast_voice && out.bits == 16 && out.channels == 1) {
        bytes = fast_voice_compress(bytes);
    }
    // One write may not lap the ring; the cut falls on a whole frame.
    if (bytes.size() > kRingBytes) {
        bytes.resize(kRingBytes - kRingBytes % out.block_align);
    }
    if (!e.mixer.write(s.ring, s.write_cursor, bytes.data(), bytes.size())) {
        s.alive = false;
        return;
    }
    s.write_cursor = static_cast<uint32_t>((s.write_cursor + bytes.size()) % kRingBytes);
    // Turned into a time only after the cursor has moved, so that the bytes just written count as
    // part of the pass.
    if (s.first_pass_end == -1) {
        s.first_pass_end = heard_time(s, now);
    }
    if (s.stop_time == -1) {
        s.stop_time = heard_time(s, now);
    }
}

void apply_volume(AudioEngine& e, Stream& s) {
    e.mixer.set_attenuation(s.ring, to_attenuation(s.volume, kVolumeScale));
}

void apply_pan_and_frequency(AudioEngine& e, Stream& s) {
    if (s.pan_pending) {
        e.mixer.set_pan(s.ring, s.pan);
        s.pan_pending = false;
    }
    if (s.frequency_pending) {
        e.mixer.set_frequency(s.ring, s.frequency);
        s.frequency_pending = false;
    }
}

// The ring goes back to the mixer before the erase destroys the Stream; references to it are dead
// afterwards, but iterators to other list nodes stay valid.
void remove_stream(AudioEngine& e, StreamList::iterator it) {
    Stream& s = **it;
    if (s.ring) {
        e.mixer.stop(s.ring);
        e.mixer.release_buffer(s.ring);
        s.ring = nullptr;
    }
    close_source(s);
    e.streams.erase(it);
}

// False when the Stream was removed.
bool start_playing(AudioEngine& e, StreamList::iterator it, int32_t now) {
    Stream& s = **it;
    if (!s.alive) {
        remove_stream(e, it);
        return false;
    }
    if (!open_source(e.storage, s)) {
        {
            std::lock_guard lock(e.box_lock);
            e.missing_files.push_back(s.file_name);
        }
        remove_stream(e, it);
        return false;
    }
    std::vector<uint8_t> silence(kRingBytes, silence_byte(s));
    s.ring = e.mixer.create_buffer(s.source.output_format, silence);
    if (!s.ring) {
        remove_stream(e, it);
        return false;
    }
    s.write_cursor = 0;
    // Two chunks are in the ring before it starts to play; later refills add one at a time.
    write_chunks(e, s, 2, now);
    apply_volume(e, s);
    apply_pan_and_frequency(e, s);
    e.mixer.set_position(s.ring, 0);
    e.mixer.play(s.ring);
    return true;
}

void service_stream(AudioEngine& e, StreamList::iterator it, int32_t now) {
    Stream& s = **it;
    if (!s.ring && !start_playing(e, it, now)) {
        return;
    }
    if (s.pause_state == 1) {
        e.mixer.stop(s.ring);
        s.pause_state = -1;
    }
    // Handled after the pause, so when both are asked for in one cycle the sound plays on.
    if (s.resume_requested) {
        e.mixer.play(s.ring);
        s.pause_state = 0;
        s.resume_requested = false;
    }
    if (s.volume_changed) {
        apply_volume(e, s);
        s.volume_changed = false;
    }
    apply_pan_and_frequency(e, s);
    if (std::optional<uint32_t> play = e.mixer.play_position(s.ring)) {
        s.play_cursor = *play;
        // The distance from the write cursor forward to the play cursor, which is the room for new
        // data. With 70560 written and nothing played it is 635040, so a chunk is added; refills
        // stop once more than 211680 bytes wait unheard. Equal cursors give 0 and count as a full
        // ring.
        int64_t d = static_cast<int64_t>(s.play_cursor) - s.write_cursor;
        if (d < 0) {
            d += kRingBytes;
        }
        if (d >= kRefillDistance) {
            write_chunks(e, s, 1, now);
        }
    }
    if (s.fade_start != 0) {
        // Capping at the duration makes the last step land on the exact end volume. From 1000 with
        // a delta of -1000 over 500 ms, 125 ms in gives -250 + 1000 = 750.
        int64_t l = std::min<int64_t>(std::llabs(elapsed(now, s.fade_start)), s.fade_duration);
        s.volume = static_cast<int32_t>(l * s.fade_delta / s.fade_duration + s.fade_start_volume);
        apply_volume(e, s);
        if (l == s.fade_duration) {
            s.fade_start = 0;
            if (s.stop_at_fade_end) {
                s.alive = false;
            }
        }
    }
    if (!s.played_through && s.first_pass_end != 0 && s.first_pass_end != -1 &&
        deadline_reached(s.first_pass_end, now)) {
        s.played_through = true;
    }
    if (s.stop_time != 0 && s.stop_time != -1 && deadline_reached(s.stop_time, now)) {
        s.alive = false;
    }
    if (!s.alive) {
        remove_stream(e, it);
    }
}

bool cycle_due(AudioEngine& e, int32_t now) {
    if (!e.initialized) {
        return false;
    }
    std::lock_guard lock(e.stream_lock);
    if (e.streams.empty()) {
        return false;
    }
    // The absolute value makes a cycle due even if the clock has jumped back.
    return std::llabs(elapsed(now, e.last_service)) >= kServiceIntervalMs;
}

void service_cycle(AudioEngine& e) {
    std::unique_lock streams(e.stream_lock);
    std::unique_lock service(e.service_lock);
    e.last_service = thread_now(e);
    for (auto it = e.streams.begin(); it != e.streams.end();) {
        // Fetched first because servicing may erase the current node. Both iterators are held
        // across the unlocked sleep, so they stay valid only while nobody else erases those nodes.
        auto next = std::next(it);
        service.unlock();
        streams.unlock();
        e.platform.audio_thread_sleep_ms(kStreamSleepMs);
        // Both locks are free here, and the list is not touched again after a shutdown.
        if (e.quit || !e.initialized) {
            return;
        }
        streams.lock();
        service.lock();
        service_stream(e, it, thread_now(e));
        it = next;
    }
}

} // namespace

bool deadline_reached(int32_t deadline, int32_t now) {
    // A deadline equal to now gives 0 and is not yet reached; one too far ahead counts as reached,
    // so a stray time cannot hold a Stream for long.
    auto ahead = static_cast<int32_t>(static_cast<uint32_t>(deadline) - static_cast<uint32_t>(now));
    return ahead < 0 || ahead > kDeadlineWindowMs;
}

void run_streaming_thread(AudioEngine& e) {
    const bool may_block = e.platform.audio_thread_may_block();
    while (!e.quit) {
        if (may_block) {
            // Nothing to stream: no cycles (and no wake-ups) until a Stream
            // comes; it is then serviced on the next cycle, as always.
            std::unique_lock lock(e.stream_lock);
            e.streams_changed.wait(lock, [&e] { return e.quit || !e.streams.empty(); });
        }
        e.platform.audio_thread_sleep_ms(kCycleSleepMs);
        if (e.quit) {
            return;
        }
        if (cycle_due(e, thread_now(e))) {
            service_cycle(e);
        }
    }
}

} // namespace tovrel
