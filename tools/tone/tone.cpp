/*
 * Generates a sine sweep as interleaved 16-bit samples and packs such samples into a complete WAV
 * or Ogg Vorbis file in memory. Both packers take the channel count and rate separately, and these
 * must match the ones used to make the samples. The functions keep no state between calls and
 * leave writing to disk to the caller.
 */
#include "tone/tone.h"

#include "base/le.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace tovrel {
namespace {

void append(std::vector<uint8_t>& out, const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// libogg owns the memory behind a page and may reuse it on the next call on the stream, so the
// bytes are copied at once.
void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
    append(out, page.header, static_cast<size_t>(page.header_len));
    append(out, page.body, static_cast<size_t>(page.body_len));
}

} // namespace

std::vector<int16_t> tone_samples(const ToneShape& shape) {
    // The product is taken in 64 bits because rate times ms passes the 32-bit range at 44100 Hz
    // after about 49 seconds. Division rounds down: 1 ms gives 44 frames.
    const int64_t frames = static_cast<int64_t>(shape.rate) * shape.ms / 1000;
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames * shape.channels));
    // Phase is accumulated per channel instead of computed from time, so the wave stays continuous
    // while the frequency changes.
    double phase[2] = {0, 0};
    const double ratio[2] = {1.0, 1.5};
    for (int64_t i = 0; i < frames; ++i) {
        // Runs from 0 on the first frame to exactly 1 on the last, so the sweep reaches to_hz. A
        // single frame would divide by zero, hence the test.
        double t = frames > 1 ? static_cast<double>(i) / static_cast<double>(frames - 1) : 0;
        double hz = shape.from_hz + (shape.to_hz - shape.from_hz) * t;
        for (int32_t c = 0; c < shape.channels; ++c) {
            double v = std::sin(phase[c % 2]) * shape.amplitude * 32767.0;
            out.push_back(static_cast<int16_t>(std::lround(v)));
            phase[c % 2] += 2 * std::numbers::pi * hz * ratio[c % 2] / shape.rate;
        }
    }
    return out;
}

std::vector<uint8_t> pcm_wav_file(const std::vector<int16_t>& samples, int32_t channels,
                                  int32_t rate) {
    const auto data = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> f(44);
    std::copy_n("RIFF", 4, f.begin());
    // The RIFF size leaves out its own 8 leading bytes, so it is 44 - 8 = 36 plus the data. One
    // second of 44100 Hz stereo has 176400 data bytes and stores 176436.
    store_u32le(&f[4], 36 + data);
    std::copy_n("WAVEfmt ", 8, f.begin() + 8);
    store_u32le(&f[16], 16);
    store_u16le(&f[20], 1);
    store_u16le(&f[22], static_cast<uint16_t>(channels));
    store_u32le(&f[24], static_cast<uint32_t>(rate));
    store_u32le(&f[28], static_cast<uint32_t>(rate * channels * 2));
    store_u16le(&f[32], static_cast<uint16_t>(channels * 2));
    store_u16le(&f[34], 16);
    std::copy_n("data", 4, f.begin() + 36);
    store_u32le(&f[40], data);
    for (int16_t s : samples) {
        uint8_t b[2];
        store_u16le(b, static_cast<uint16_t>(s));
        append(f, b, 2);
    }
    return f;
}

std::vector<uint8_t> ogg_vorbis_file(const std::vector<int16_t>& samples, int32_t channels,
                                     int32_t rate, float quality) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        // Only info has been set up at this point, so it alone is released.
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x746f6e65);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flushing forces the headers out even if they don't fill a page, because Vorbis audio must
    // begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append_page(out, page);
    }
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kPiece = 4096;
    for (size_t at = 0;; at += kPiece) {
        // For 44100 frames this gives ten pieces of 4096, one of 3140, then 0.
        size_t n = at < frames ? std::min(kPiece, frames - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int32_t c = 0; c < channels; ++c) {
                    // Splits the interleaved samples into one float array per channel, scaled so
                    // that -32768 becomes -1.0.
                    buffer[c][i] =
                        samples[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] /
                        32768.0f;
                }
            }
        }
        // A count of 0 tells the encoder that the input has ended, so the loop makes this last
        // pass, even for empty input, and drains the remaining blocks before it breaks.
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // Pageout waits until enough data has gathered for a page, so many packets yield
                // none here.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append_page(out, page);
                }
            }
        }
        if (n == 0) {
            break;
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) {
        append_page(out, page);
    }
    // The block and dsp state were built on info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace tovrel
