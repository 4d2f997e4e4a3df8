// What the sound mixer needs of an audio output: a format it is opened at and a
// pull routine the device calls on its own thread for more mixed bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tovrel {

struct AudioFormat {
    int32_t rate = 44100;
    int32_t channels = 2;
    int32_t bits = 16;

    int32_t block_align() const { return channels * bits / 8; }
    bool operator==(const AudioFormat&) const = default;
};

// Fills the bytes (whole frames of the device's format) with mixed sound.
using AudioPull = std::function<void(uint8_t* bytes, size_t count)>;

} // namespace tovrel
