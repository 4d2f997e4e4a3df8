/*
 * Turns virtual time into sound with no real device: advance_to moves the clock on, pull_until
 * turns the elapsed time into frames fetched from the callback, and write_bytes hands them to the
 * capture file and the memory copy. The streaming thread takes part through thread_begin and
 * thread_sleep, and wakes only when advance_to reaches its wake time or thread_release lets it go.
 * m_ and cv_ carry that handshake; the mixer callback runs with m_ unlocked.
 */
#include "platform/headless/virtual_audio.h"

#include "base/le.h"

#include <algorithm>
#include <array>

namespace tovrel {
namespace {

std::array<uint8_t, 44> wav_header(uint32_t data_bytes) {
    std::array<uint8_t, 44> h{};
    const AudioFormat f = VirtualAudio::kFormat;
    std::copy_n("RIFF", 4, h.begin());
    // The RIFF size leaves out the first 8 bytes of the file, so it is the other 36 header bytes
    // plus the data.
    store_u32le(&h[4], 36 + data_bytes);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    store_u32le(&h[16], 16);
    store_u16le(&h[20], 1);
    store_u16le(&h[22], static_cast<uint16_t>(f.channels));
    store_u32le(&h[24], static_cast<uint32_t>(f.rate));
    store_u32le(&h[28], static_cast<uint32_t>(f.rate * f.block_align()));
    store_u16le(&h[32], static_cast<uint16_t>(f.block_align()));
    store_u16le(&h[34], static_cast<uint16_t>(f.bits));
    std::copy_n("data", 4, h.begin() + 36);
    store_u32le(&h[40], data_bytes);
    return h;
}

} // namespace

bool VirtualAudio::open(const AudioFormat& format, AudioPull pull) {
    if (!(format == kFormat)) {
        return false;
    }
    // Time up to now belongs to the previous source, or is silence if there was none, so it is
    // pulled before the callback is replaced.
    pull_until(now_);
    pull_ = std::move(pull);
    return true;
}

void VirtualAudio::close() {
    pull_until(now_);
    pull_ = nullptr;
}

bool VirtualAudio::capture_to(const std::string& path) {
    finish_capture();
    capture_ = std::fopen(path.c_str(), "wb");
    if (!capture_) {
        return false;
    }
    // A header with length zero holds the place; finish_capture writes the real one over it.
    std::array<uint8_t, 44> h = wav_header(0);
    std::fwrite(h.data(), 1, h.size(), capture_);
    captured_bytes_ = 0;
    return true;
}

void VirtualAudio::finish_capture() {
    if (!capture_) {
        return;
    }
    pull_until(now_);
    auto bytes = static_cast<uint32_t>(std::min<uint64_t>(captured_bytes_, 0xFFFFFFF0u));
    std::array<uint8_t, 44> h = wav_header(bytes);
    std::fseek(capture_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), capture_);
    std::fclose(capture_);
    capture_ = nullptr;
}

void VirtualAudio::write_bytes(const uint8_t* bytes, size_t count) {
    if (capture_) {
        std::fwrite(bytes, 1, count, capture_);
        captured_bytes_ += count;
    }
    if (keep_) {
        kept_bytes_.insert(kept_bytes_.end(), bytes, bytes + count);
    }
}

// Frames are counted from time zero rather than per step, so rounding never adds up: at 10 ms 441
// frames are due, where ten separate 1 ms steps of 44 would give 440. A time already covered pulls
// nothing.
void VirtualAudio::pull_until(uint64_t ms) {
    uint64_t due = ms * static_cast<uint64_t>(kFormat.rate) / 1000;
    if (due <= frames_done_) {
        return;
    }
    size_t bytes =
        static_cast<size_t>(due - frames_done_) * static_cast<size_t>(kFormat.block_align());
    frames_done_ = due;
    // Zeroed first, so that with no callback the stretch is written as silence.
    scratch_.assign(bytes, 0);
    if (pull_) {
        pull_(scratch_.data(), scratch_.size());
    }
    write_bytes(scratch_.data(), scratch_.size());
}

// Example: from 0 to 50 with a thread that sleeps 20 ms at a time, the loop wakes it at 20 and 40,
// then finds its next wake at 60 and leaves; the last 10 ms are pulled after the loop. Each round
// waits until the thread sleeps again, so its work at one time is done before the clock moves.
void VirtualAudio::advance_to(uint64_t to) {
    std::unique_lock lock(m_);
    while (thread_present_ && !released_) {
        cv_.wait(lock, [this] { return thread_asleep_ || !thread_present_ || released_; });
        if (!thread_present_ || released_ || thread_wake_ > to) {
            break;
        }
        uint64_t wake = thread_wake_;
        // Unlocked during the pull, so a callback that waits on the streaming thread cannot block
        // that thread out of m_.
        lock.unlock();
        pull_until(wake);
        lock.lock();
        now_ = wake;
        thread_now_ = wake;
        thread_asleep_ = false;
        cv_.notify_all();
    }
    lock.unlock();
    pull_until(to);
    now_ = to;
}

void VirtualAudio::thread_begin() {
    std::lock_guard lock(m_);
    thread_present_ = true;
    thread_asleep_ = false;
    released_ = false;
    thread_now_ = now_;
}

void VirtualAudio::thread_release() {
    std::lock_guard lock(m_);
    released_ = true;
    cv_.notify_all();
}

uint64_t VirtualAudio::thread_now() {
    std::lock_guard lock(m_);
    return thread_now_;
}

void VirtualAudio::thread_sleep(uint32_t ms) {
    std::unique_lock lock(m_);
    if (released_) {
        return;
    }
    // Counted from the thread's own last wake-up, not from now_, which may already be further on.
    thread_wake_ = thread_now_ + ms;
    thread_asleep_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return !thread_asleep_ || released_; });
}

} // namespace tovrel
