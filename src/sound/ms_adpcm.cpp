/*
 * Decodes ADPCM blocks into 16-bit samples. adpcm_layout checks the format first, and
 * decode_ms_adpcm relies on those checks for its sizes and divisions. Each block carries its own
 * starting state, so blocks decode independently of one another.
 */
#include "sound/ms_adpcm.h"

#include "base/le.h"

#include <algorithm>

namespace tovrel {
namespace {

// Step factors in 256ths, indexed by the raw nibble: 230 shrinks the step by about a tenth, 768
// triples it.
constexpr int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                     768, 614, 512, 409, 307, 230, 230, 230};

// sample1 is the newest decoded sample and sample2 the one before it.
struct ChannelState {
    int32_t coef1 = 0;
    int32_t coef2 = 0;
    int32_t delta = 0;
    int32_t sample1 = 0;
    int32_t sample2 = 0;
};

int16_t load_i16(const uint8_t* p) {
    return static_cast<int16_t>(load_u16le(p));
}

void put_sample(std::vector<uint8_t>& out, int32_t s) {
    auto v = static_cast<uint16_t>(static_cast<int16_t>(s));
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The nibble is signed, so 15 means -1. With coef1 256, coef2 0, sample1 1000 and delta 16, nibble
// 3 gives 1000 + 48 = 1048; the new delta would be 14 and is raised to 16.
int32_t expand(ChannelState& c, uint8_t nibble) {
    int32_t code = nibble >= 8 ? nibble - 16 : nibble;
    int32_t predicted = ((c.sample1 * c.coef1 + c.sample2 * c.coef2) >> 8) + code * c.delta;
    predicted = std::clamp(predicted, -32768, 32767);
    c.sample2 = c.sample1;
    c.sample1 = predicted;
    c.delta = std::max((kAdaptation[nibble] * c.delta) >> 8, 16);
    return predicted;
}

} // namespace

std::optional<AdpcmLayout> adpcm_layout(const WaveFormat& format) {
    if (format.channels < 1 || format.channels > 2 || format.extra.size() < 6) {
        return std::nullopt;
    }
    AdpcmLayout l;
    l.channels = format.channels;
    l.block_align = format.block_align;
    const uint8_t* p = format.extra.data();
    l.samples_per_block = load_u16le(p + 2);
    size_t pairs = load_u16le(p + 4);
    // The coefficient table must fit in the extension: 7 pairs need 6 + 28 = 34 bytes.
    if (format.extra.size() < 6 + 4 * pairs || pairs == 0) {
        return std::nullopt;
    }
    // The header takes 7 bytes per channel and already holds two samples of each; a smaller block
    // would make the subtractions in decode_ms_adpcm wrap.
    if (l.block_align < 7 * l.channels || l.samples_per_block < 2) {
        return std::nullopt;
    }
    for (size_t i = 0; i < 2 * pairs; ++i) {
        l.coefficients.push_back(load_i16(p + 6 + 2 * i));
    }
    return l;
}

std::optional<std::vector<uint8_t>> decode_ms_adpcm(const AdpcmLayout& l, const uint8_t* data,
                                                    size_t size) {
    const size_t ch = l.channels;
    const size_t header = 7 * ch;
    const size_t pairs = l.coefficients.size() / 2;
    // The codes a block can hold, whatever its header claims.
    const size_t codes =
        std::min<size_t>((l.samples_per_block - 2u) * ch, (l.block_align - header) * 2);
    std::vector<uint8_t> out;
    out.reserve(size / l.block_align * (4 * ch + 2 * codes));
    ChannelState state[2];
    for (size_t at = 0; at + l.block_align <= size; at += l.block_align) {
        const uint8_t* b = data + at;
        for (size_t c = 0; c < ch; ++c) {
            size_t predictor = b[c];
            if (predictor >= pairs) {
                return std::nullopt;
            }
            state[c].coef1 = l.coefficients[2 * predictor];
            state[c].coef2 = l.coefficients[2 * predictor + 1];
            state[c].delta = load_i16(b + ch + 2 * c);
            state[c].sample1 = load_i16(b + 3 * ch + 2 * c);
            state[c].sample2 = load_i16(b + 5 * ch + 2 * c);
        }
        // The header's older sample plays first, so sample2 is written before sample1.
        for (size_t c = 0; c < ch; ++c) {
            put_sample(out, state[c].sample2);
        }
        for (size_t c = 0; c < ch; ++c) {
            put_sample(out, state[c].sample1);
        }
        const uint8_t* nibbles = b + header;
        for (size_t k = 0; k < codes; ++k) {
            uint8_t byte = nibbles[k / 2];
            // The high half of a byte comes first, and in stereo the codes alternate between the
            // channels.
            uint8_t nibble = (k % 2 == 0) ? byte >> 4 : byte & 15;
            put_sample(out, expand(state[k % ch], nibble));
        }
    }
    return out;
}

} // namespace tovrel
