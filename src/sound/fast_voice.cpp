/*
 * Shortens a voice by walking through it in pairs of stretches, skipping the first of each pair
 * and copying the second. Both ends of a copied stretch are chosen by cut_point, so the joins fall
 * where the wave drops through zero.
 */
#include "sound/fast_voice.h"

#include "base/le.h"

namespace tovrel {
namespace {

constexpr size_t kWindow = 512;

int32_t sample_at(const uint8_t* bytes, size_t i) {
    return static_cast<int16_t>(load_u16le(bytes + 2 * i));
}

// The steepest falling zero crossing in 256..511 of the samples from s on.
size_t cut_point(const uint8_t* bytes, size_t s) {
    // Without a falling crossing the cut falls at 256, so s still moves forward.
    size_t k = 256;
    int32_t best = 0;
    for (size_t j = 256; j <= 510; ++j) {
        int32_t a = sample_at(bytes, s + j);
        int32_t b = sample_at(bytes, s + j + 1);
        // A step from 300 to -200 scores 500, and the cut falls on the -200. On a tie the earlier
        // crossing stays.
        if (a >= 0 && b < 0 && a - b > best) {
            best = a - b;
            k = j + 1;
        }
    }
    return k;
}

} // namespace

std::vector<uint8_t> fast_voice_compress(const std::vector<uint8_t>& bytes) {
    const size_t count = bytes.size() / 2;
    std::vector<uint8_t> out;
    out.reserve(bytes.size() / 2 + kWindow);
    size_t s = 0;
    // cut_point reads up to sample s + 511, so a full window must remain here and again after the
    // skip.
    while (count - s >= kWindow) {
        s += cut_point(bytes.data(), s);
        if (count - s < kWindow) {
            break;
        }
        size_t k = cut_point(bytes.data(), s);
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(2 * s),
                   bytes.begin() + static_cast<std::ptrdiff_t>(2 * (s + k)));
        s += k;
    }
    return out;
}

} // namespace tovrel
