/*
 * Walks a WAV file's chunks up to its data, fills a SourceState from them, and then hands out the
 * data piece by piece. wav_read advances the read position and, once the data is used up, lets
 * end_pass choose between repeating, the loop part, the queued file and signalling the end.
 * Switches go through wav_open again, so a later file passes the same checks as the first. A
 * failed switch sets broken, after which reads return nothing.
 */
#include "sound/wav_source.h"

#include "base/le.h"
#include "base/sjis.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

bool has_id(const uint8_t* header, const char* id) {
    return std::memcmp(header, id, 4) == 0;
}

// What the output buffer can play: 8- or 16-bit PCM, or ADPCM, in one or two
// channels with blocks that fit a chunk.
bool playable(const WaveFormat& f) {
    if (f.channels < 1 || f.channels > 2 || f.rate == 0 || f.block_align == 0) {
        return false;
    }
    if (f.tag == kFormatPcm) {
        // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
        return (f.bits == 8 || f.bits == 16) && f.block_align == f.channels * f.bits / 8;
    }
    return f.tag == kFormatMsAdpcm && f.block_align <= kAdpcmChunkBase;
}

} // namespace

bool wav_open(Storage& storage, SourceState& source, std::string_view name) {
    if (sjis::find(sjis::to_lower(name), ".wav") == std::string_view::npos) {
        return false;
    }
    std::optional<SoundResource> res = locate_sound_resource(storage, name);
    if (!res) {
        return false;
    }
    std::optional<WaveFormat> format;
    // Skips the RIFF id, the size and the form type, 4 bytes each.
    uint64_t pos = 12;
    uint8_t header[8];
    while (read_sound_resource(*res, pos, header, 8) == 8) {
        pos += 8;
        uint32_t size = load_u32le(header + 4);
        uint64_t left = pos <= res->size ? res->size - pos : 0;
        if (has_id(header, "fmt ")) {
            // Tested before the allocation, so a false size cannot ask for gigabytes.
            if (size > left) {
                return false;
            }
            std::vector<uint8_t> chunk(size);
            if (read_sound_resource(*res, pos, chunk.data(), size) != size) {
                return false;
            }
            format = parse_wave_format(chunk);
            if (!format) {
                return false;
            }
            // RIFF pads chunks to an even length: a 17-byte chunk moves pos by 18.
            pos += size + (size & 1u);
        } else if (has_id(header, "data")) {
            // The format has to come before the data, since the lengths below depend on it.
            if (!format || !playable(*format)) {
                return false;
            }
            std::optional<AdpcmLayout> adpcm;
            if (format->tag == kFormatMsAdpcm) {
                adpcm = adpcm_layout(*format);
                if (!adpcm) {
                    return false;
                }
            }
            // A size beyond the resource's end plays what is there.
            auto length = static_cast<uint32_t>(std::min<uint64_t>(size, left));
            // Nothing can fail from here on, which is why the source is first touched now.
            source.resource = std::move(res);
            source.data_offset = pos;
            source.read_position = 0;
            // A partial block at the end is dropped: 1003 bytes in blocks of 4 become 1000.
            source.data_length = length - length % format->block_align;
            source.source_format = *format;
            if (format->tag == kFormatPcm) {
                source.read_chunk = kPcmChunkBase - kPcmChunkBase % format->block_align;
                source.output_chunk = source.read_chunk;
                source.output_format = *format;
                source.output_format.extra.clear();
            } else {
                // Reads cover whole blocks: with blocks of 1024, 8820 becomes 8192. A byte of
                // 4-bit ADPCM holds two samples, or 4 bytes of 16-bit PCM, hence the factor below.
                source.read_chunk = kAdpcmChunkBase - kAdpcmChunkBase % format->block_align;
                source.output_chunk = 4 * source.read_chunk;
                source.output_format = pcm16_format(format->channels, format->rate);
            }
            source.adpcm = std::move(adpcm);
            return true;
        } else {
            pos += size + (size & 1u);
        }
    }
    return false;
}

namespace {

// The end of a pass: the loop part, the queued file, or the end of the data.
void end_pass(Storage& storage, Stream& s) {
    SourceState& src = s.source;
    // For a looping sound without a loop part this rewind is enough; the next read starts the same
    // data again.
    src.read_position = 0;
    const bool has_loop_part = !s.loop_name.empty();
    // A loop part not yet entered goes ahead of the queued file. If the sound does not loop, the
    // end is signalled instead and the queue stays untouched.
    if (s.queued_name.empty() || (has_loop_part && !s.in_loop_part)) {
        if (has_loop_part && !s.in_loop_part && s.loop != 0) {
            s.in_loop_part = true;
            src.broken = !wav_open(storage, src, s.loop_name);
        } else if (!s.played_through) {
            stream_end_of_data(s);
        }
        return;
    }
    s.loop = s.queued_loop_flag;
    s.file_name = std::move(s.queued_name);
    s.loop_name = std::move(s.queued_loop);
    // A moved-from string has no guaranteed value, and an empty name is what marks the queue as
    // free.
    s.queued_name.clear();
    s.queued_loop.clear();
    s.in_loop_part = false;
    if (s.first_pass_end == 0) {
        s.first_pass_end = -1;
    }
    src.broken = !wav_open(storage, src, s.file_name);
}

} // namespace

std::vector<uint8_t> wav_read(Storage& storage, Stream& s, int32_t n) {
    SourceState& src = s.source;
    if (src.broken || !src.resource) {
        return {};
    }
    const size_t silence = static_cast<size_t>(n) * src.read_chunk;
    const uint8_t silent_byte = src.output_format.bits == 8 ? 0x80 : 0;
    // The position never passes data_length, because a read returns at most what was wanted, so
    // the subtraction cannot wrap.
    size_t want = std::min<size_t>(silence, src.data_length - src.read_position);
    std::vector<uint8_t> bytes(want);
    size_t got =
        read_sound_resource(*src.resource, src.data_offset + src.read_position, bytes.data(), want);
    // A failed read gives silence without moving the position, so the next call tries the same
    // bytes again. Empty data has want 0 and goes on to end the pass.
    if (got == 0 && want != 0) {
        return std::vector<uint8_t>(silence, silent_byte);
    }
    bytes.resize(got);
    std::vector<uint8_t> out;
    if (src.source_format.tag == kFormatMsAdpcm) {
        std::optional<std::vector<uint8_t>> pcm = decode_ms_adpcm(*src.adpcm, bytes.data(), got);
        // Data that does not decode becomes silence, but the position still advances past it.
        out = pcm ? std::move(*pcm) : std::vector<uint8_t>(silence, 0);
    } else {
        out = std::move(bytes);
    }
    src.read_position += static_cast<uint32_t>(got);
    // The bytes in out belong to the finished pass; a file switched to here is first read by the
    // next call.
    if (src.read_position >= src.data_length) {
        end_pass(storage, s);
    }
    return out;
}

} // namespace tovrel
