/*
 * Adds up looping PCM rings into the device's output. Control calls change a ring's position, gain
 * and frequency, and mix() reads them under the same lock, so a change takes effect between two
 * pulls. Callers hold raw pointers to buffers that the mixer owns, and a pointer is looked up in
 * the list before it is used, so calls on a released buffer do nothing. Samples are summed in 32
 * bits and clamped to 16 bits only at the end.
 */
#include "sound/mixer.h"

#include "base/le.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

// One whole frame in 32.32 fixed point; kFraction masks the part between two frames.
constexpr uint64_t kOne = uint64_t{1} << 32;
constexpr uint64_t kFraction = kOne - 1;

int32_t clamp16(int32_t v) {
    return std::clamp(v, -32768, 32767);
}

} // namespace

// A trailing partial frame stays in data_ but is not counted in frames_, so it is never played.
// block_align must not be 0, which create_buffer makes sure of.
MixBuffer::MixBuffer(const WaveFormat& format, const uint8_t* initial, size_t size)
    : data_(initial, initial + size), format_(format), frames_(size / format.block_align),
      frequency_(format.rate) {}

// Adds this ring to acc, which holds a left and a right value per output frame, and moves the
// position on. The ring must have at least one frame and position_ must lie inside it.
template <int Bits, int Channels>
void MixBuffer::mix_into(int32_t* acc, size_t frames, uint32_t out_rate) {
    // Ring frames per output frame: 22050 Hz into 44100 Hz gives half of kOne, so each ring frame
    // spans two output frames.
    const uint64_t step = (static_cast<uint64_t>(frequency_) << 32) / out_rate;
    const uint64_t end = static_cast<uint64_t>(frames_) << 32;
    auto fetch = [this](size_t frame, int channel) {
        const uint8_t* p = data_.data() + frame * (Channels * Bits / 8);
        if constexpr (Bits == 8) {
            // 8-bit samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255
            // becomes 32512.
            return (static_cast<int32_t>(p[channel]) - 128) * 256;
        } else {
            return static_cast<int32_t>(static_cast<int16_t>(load_u16le(p + 2 * channel)));
        }
    };
    const int32_t gl = gain_.left;
    const int32_t gr = gain_.right;
    uint64_t pos = position_;
    if (step == kOne && (pos & kFraction) == 0) {
        // Its own rate: every sample as it is (and at full gain, exactly).
        size_t frame = static_cast<size_t>(pos >> 32);
        for (size_t i = 0; i < frames; ++i) {
            int32_t l = fetch(frame, 0);
            int32_t r = Channels == 2 ? fetch(frame, 1) : l;
            acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(l) * gl) >> 16);
            acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * gr) >> 16);
            if (++frame == frames_) {
                frame = 0;
            }
        }
        position_ = static_cast<uint64_t>(frame) << 32;
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        size_t frame = static_cast<size_t>(pos >> 32);
        // The last frame blends into frame 0, so the loop has no step at its seam.
        size_t next = frame + 1 == frames_ ? 0 : frame + 1;
        // The top 16 bits of the fraction weigh the next frame: halfway between 100 and 200, t is
        // 32768 and the result is 150.
        auto t = static_cast<int64_t>((pos & kFraction) >> 16);
        int32_t l0 = fetch(frame, 0), l1 = fetch(next, 0);
        int32_t l = l0 + static_cast<int32_t>(((l1 - l0) * t) >> 16);
        int32_t r = l;
        if constexpr (Channels == 2) {
            int32_t r0 = fetch(frame, 1), r1 = fetch(next, 1);
            r = r0 + static_cast<int32_t>(((r1 - r0) * t) >> 16);
        }
        acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(l) * gl) >> 16);
        acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * gr) >> 16);
        pos += step;
        // The remainder keeps the overshoot, so the pitch does not drift at the seam. A single
        // subtraction would not be enough when one step is longer than a very short ring.
        if (pos >= end) {
            pos %= end;
        }
    }
    position_ = pos;
}

void Mixer::set_output(const AudioFormat& format) {
    std::lock_guard lock(device_lock_);
    output_ = format;
}

// Compares addresses without following the pointer, so a released buffer can be asked about. The
// caller must already hold device_lock_, which cannot be taken twice by one thread.
bool Mixer::listed(MixBuffer* buffer) const {
    return buffer && std::any_of(buffers_.begin(), buffers_.end(),
                                 [buffer](const auto& b) { return b.get() == buffer; });
}

// The checks guarantee the rest of the mixer a rate and a block size above zero and at least one
// whole frame. The buffer starts out stopped, and the list keeps ownership of the pointer
// returned.
MixBuffer* Mixer::create_buffer(const WaveFormat& format, const std::vector<uint8_t>& initial) {
    bool pcm = format.tag == kFormatPcm && (format.bits == 8 || format.bits == 16) &&
               (format.channels == 1 || format.channels == 2) && format.rate != 0 &&
               format.block_align == format.channels * format.bits / 8;
    if (!pcm || initial.size() < format.block_align) {
        return nullptr;
    }
    auto buffer = std::make_unique<MixBuffer>(format, initial.data(), initial.size());
    MixBuffer* raw = buffer.get();
    std::lock_guard lock(device_lock_);
    buffers_.insert(buffers_.begin(), std::move(buffer));
    return raw;
}

// Destroys the buffer under the lock, so it cannot disappear while mix() is reading it.
void Mixer::release_buffer(MixBuffer* buffer) {
    std::lock_guard lock(device_lock_);
    std::erase_if(buffers_, [buffer](const auto& b) { return b.get() == buffer; });
}

void Mixer::release_all() {
    std::lock_guard lock(device_lock_);
    buffers_.clear();
}

size_t Mixer::buffer_count() {
    std::lock_guard lock(device_lock_);
    return buffers_.size();
}

bool Mixer::write(MixBuffer* buffer, uint32_t offset, const uint8_t* bytes, size_t count) {
    std::lock_guard lock(device_lock_);
    if (!listed(buffer)) {
        return false;
    }
    std::vector<uint8_t>& data = buffer->data_;
    if (data.empty()) {
        return false;
    }
    // With a ring of 1000 bytes, writing 300 at offset 900 puts 100 at the end and 200 at the
    // start. Data longer than the ring overwrites its own beginning.
    size_t at = offset % data.size();
    while (count > 0) {
        size_t n = std::min(count, data.size() - at);
        std::memcpy(data.data() + at, bytes, n);
        bytes += n;
        count -= n;
        at = 0;
    }
    return true;
}

std::optional<uint32_t> Mixer::play_position(MixBuffer* buffer) {
    std::lock_guard lock(device_lock_);
    if (!listed(buffer)) {
        return std::nullopt;
    }
    return static_cast<uint32_t>((buffer->position_ >> 32) * buffer->format_.block_align);
}

void Mixer::set_position(MixBuffer* buffer, uint32_t byte_offset) {
    std::lock_guard lock(device_lock_);
    if (listed(buffer)) {
        // An offset inside a frame is rounded down, and one past the end wraps: with 4-byte frames
        // and a ring of 100 frames, offset 410 is frame 102 and so becomes frame 2.
        buffer->position_ =
            static_cast<uint64_t>(byte_offset / buffer->format_.block_align % buffer->frames_)
            << 32;
    }
}

void Mixer::play(MixBuffer* buffer) {
    std::lock_guard lock(device_lock_);
    if (listed(buffer)) {
        buffer->playing_ = true;
    }
}

// The position is kept, so a later play() goes on from the same place.
void Mixer::stop(MixBuffer* buffer) {
    std::lock_guard lock(device_lock_);
    if (listed(buffer)) {
        buffer->playing_ = false;
    }
}

int32_t Mixer::set_attenuation(MixBuffer* buffer, int32_t value) {
    std::lock_guard lock(device_lock_);
    if (!listed(buffer)) {
        return value;
    }
    value = std::clamp(value, kAttenuationFloor, 0);
    int32_t last = buffer->last_attenuation_;
    // With -600 set last, asking for -600 again gives -601, and a third request gives -600. At the
    // floor there is no room below, so the value moves up by one. The first call never matches,
    // because kNoAttenuationSet lies outside the clamped range.
    if (value == last) {
        value = std::max(last - 1, kAttenuationFloor);
        if (value == last) {
            value = last + 1;
        }
    }
    buffer->attenuation_ = value;
    buffer->last_attenuation_ = value;
    buffer->gain_ = stereo_gain(buffer->attenuation_, buffer->pan_);
    return value;
}

void Mixer::set_pan(MixBuffer* buffer, int32_t pan) {
    std::lock_guard lock(device_lock_);
    if (listed(buffer)) {
        buffer->pan_ = std::clamp(pan, -kPanLimit, kPanLimit);
        buffer->gain_ = stereo_gain(buffer->attenuation_, buffer->pan_);
    }
}

void Mixer::set_frequency(MixBuffer* buffer, int32_t hz) {
    std::lock_guard lock(device_lock_);
    if (listed(buffer)) {
        buffer->frequency_ =
            hz == 0 ? buffer->format_.rate : static_cast<uint32_t>(std::clamp(hz, 100, 200000));
    }
}

// Taking the lock waits for a running mix() to finish, so the old source is not called again once
// this returns.
void Mixer::set_frame_source(FramePull pull) {
    std::lock_guard lock(device_lock_);
    frame_source_ = std::move(pull);
}

void Mixer::mix(uint8_t* out, size_t bytes) {
    std::lock_guard lock(device_lock_);
    const int channels = output_.channels;
    const size_t frames = bytes / static_cast<size_t>(output_.block_align());
    acc_.assign(2 * frames, 0);
    const auto rate = static_cast<uint32_t>(output_.rate);
    for (const auto& b : buffers_) {
        // A silent ring is skipped only at the output rate, where it moves exactly one frame per
        // output frame. At another rate mix_into still runs, to move the position by the right
        // step.
        if (!b->playing_ || b->frames_ == 0 ||
            (b->gain_.left == 0 && b->gain_.right == 0 && b->frequency_ == rate)) {
            if (b->playing_ && b->frames_ != 0) {
                // Silent, but its position moves on as if heard.
                uint64_t end = static_cast<uint64_t>(b->frames_) << 32;
                b->position_ = (b->position_ + (static_cast<uint64_t>(frames) << 32)) % end;
            }
            continue;
        }
        bool stereo = b->format_.channels == 2;
        if (b->format_.bits == 8) {
            stereo ? b->mix_into<8, 2>(acc_.data(), frames, rate)
                   : b->mix_into<8, 1>(acc_.data(), frames, rate);
        } else {
            stereo ? b->mix_into<16, 2>(acc_.data(), frames, rate)
                   : b->mix_into<16, 1>(acc_.data(), frames, rate);
        }
    }
    if (frame_source_) {
        source_frames_.assign(2 * frames, 0);
        // The source is called with the lock held, so it must not call back into the mixer. A
        // count above frames is cut down to keep the loop inside the buffer.
        size_t got = std::min(frame_source_(source_frames_.data(), frames), frames);
        for (size_t i = 0; i < 2 * got; ++i) {
            acc_[i] += source_frames_[i];
        }
    }
    for (size_t i = 0; i < frames; ++i) {
        if (channels == 2) {
            store_u16le(out + 4 * i, static_cast<uint16_t>(clamp16(acc_[2 * i])));
            store_u16le(out + 4 * i + 2, static_cast<uint16_t>(clamp16(acc_[2 * i + 1])));
        } else {
            // Mono output is the mean of both sides: 30000 and 20000 give 25000.
            int32_t m = (acc_[2 * i] + acc_[2 * i + 1]) / 2;
            store_u16le(out + 2 * i, static_cast<uint16_t>(clamp16(m)));
        }
    }
}

} // namespace tovrel
