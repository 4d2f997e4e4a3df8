/*
 * Keeps sound in a fixed ring that push fills and pull empties, each under the same lock. read_
 * and count_ describe the queued part, and the write position is worked out from them.
 */
#include "graphics/pcm_source.h"

#include <algorithm>

namespace tovrel {

void PcmQueue::push(const int16_t* samples, size_t frames) {
    std::lock_guard<std::mutex> hold(lock_);
    size_t n = frames * kPcmChannels, size = ring_.size();
    // A block larger than the ring keeps only its last samples.
    if (n > size) {
        samples += n - size;
        n = size;
    }
    if (count_ + n > size) {
        // With 80 of 100 places used, pushing 30 drops the oldest 10.
        size_t drop = count_ + n - size;
        read_ = (read_ + drop) % size;
        count_ -= drop;
    }
    size_t write = (read_ + count_) % size;
    for (size_t i = 0; i < n; ++i) {
        ring_[(write + i) % size] = samples[i];
    }
    count_ += n;
}

size_t PcmQueue::pull(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> hold(lock_);
    size_t n = std::min(frames * kPcmChannels, count_), size = ring_.size();
    for (size_t i = 0; i < n; ++i) {
        // Volume is applied on the way out, so a change also affects sound already queued.
        out[i] = int16_t(int32_t(ring_[(read_ + i) % size]) * volume_ / 1000);
    }
    read_ = (read_ + n) % size;
    count_ -= n;
    return n / kPcmChannels;
}

void PcmQueue::set_volume(int32_t volume) {
    std::lock_guard<std::mutex> hold(lock_);
    volume_ = std::clamp(volume, 0, 1000);
}

void PcmQueue::clear() {
    std::lock_guard<std::mutex> hold(lock_);
    read_ = count_ = 0;
}

size_t PcmQueue::queued_frames() {
    std::lock_guard<std::mutex> hold(lock_);
    return count_ / kPcmChannels;
}

} // namespace tovrel
