/*
 * Turns an Ogg Vorbis resource into 16-bit PCM on request and decides what plays when a pass ends.
 * ogg_open must succeed before ogg_read, which pulls from the far end of the chain: finished
 * samples first, then packets, then pages, and new bytes only when all of these run dry. At the
 * end of a stream it restarts the file, enters the loop part, switches to the queued file or
 * stops, all inside the same read, so the next samples land directly behind the last ones.
 * ogg_queue only leaves names and flags in the decoder record for that moment.
 */
#include "sound/ogg_source.h"

#include "base/le.h"
#include "base/sjis.h"
#include "sound/ogg_decoder.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tovrel {
namespace {

constexpr size_t kGrowth = 32 * 1024;

bool point_at(Storage& storage, OggDecoder& d, const std::string& name) {
    std::optional<SoundResource> r = locate_sound_resource(storage, name);
    if (!r) {
        return false;
    }
    d.resource = std::move(*r);
    return true;
}

// x 32767 truncated, held to 16 bits; NaN (which fails every comparison) is
// -32768. Written as selects so that the loops below become vector code.
int16_t to_sample(float s) {
    // 0.5 becomes 16383 and -0.5 becomes -16383, as the cast drops the fraction; 1.5 is held at
    // 32767.
    float x = s * 32767.0f;
    x = x > -32768.0f ? x : -32768.0f;
    x = x < 32767.0f ? x : 32767.0f;
    return static_cast<int16_t>(static_cast<int32_t>(x));
}

void append_pcm(OggDecoder& d, std::vector<uint8_t>& out, float** pcm, int frames) {
    const int channels = d.channels;
    const size_t at = out.size();
    const size_t need = at + static_cast<size_t>(frames) * static_cast<size_t>(channels) * 2;
    if (need > out.capacity()) {
        // Capacity grows in whole steps of 32 KiB, so a need of 40000 bytes reserves 65536 and the
        // next few appends don't reallocate.
        out.reserve((need / kGrowth + 1) * kGrowth);
    }
    out.resize(need);
    uint8_t* p = out.data() + at;
    if (channels == 2) {
        const float* left = pcm[0];
        const float* right = pcm[1];
        for (int i = 0; i < frames; ++i, p += 4) {
            store_u16le(p, static_cast<uint16_t>(to_sample(left[i])));
            store_u16le(p + 2, static_cast<uint16_t>(to_sample(right[i])));
        }
        return;
    }
    const float* mono = pcm[0];
    for (int i = 0; i < frames; ++i, p += 2) {
        store_u16le(p, static_cast<uint16_t>(to_sample(mono[i])));
    }
}

// Starts the current file again; a failure leaves only silence.
bool restart(OggDecoder& d) {
    if (!init_ogg_decoder(d)) {
        d.failed = true;
        return false;
    }
    return true;
}

bool enter_loop_part(Storage& storage, OggDecoder& d) {
    // Set before the start, so that the end of this part restarts the part itself instead of
    // entering it again.
    d.in_loop_part = true;
    d.ended = false;
    if (!point_at(storage, d, d.loop_name)) {
        d.failed = true;
        return false;
    }
    return restart(d);
}

// The end of the stream's last page: loop, switch, or stop. False when
// decoding stops here.
bool end_of_stream(Storage& storage, Stream& s, OggDecoder& d) {
    if (d.queued_name.empty()) {
        d.ended = true;
        if (!d.loop) {
            d.finished = true;
            return false;
        }
        // A pass without a single sample would loop for ever.
        if (d.samples_this_pass == 0) {
            d.failed = true;
            return false;
        }
        if (!d.in_loop_part && !d.loop_name.empty()) {
            return enter_loop_part(storage, d);
        }
        return restart(d);
    }
    // A queued file doesn't cut off the loop part: if the opening part is still playing, the loop
    // part gets one pass first and the switch comes at its end.
    if (!d.loop_name.empty() && !d.in_loop_part) {
        return enter_loop_part(storage, d);
    }
    // As with WAV files: the first pass is over, the new file plays on.
    d.loop = d.queued_loop_flag;
    s.loop = d.loop ? -1 : 0;
    d.in_loop_part = false;
    d.ended = false;
    if (s.first_pass_end == 0) {
        s.first_pass_end = -1;
    }
    d.file_name = std::move(d.queued_name);
    d.loop_name = std::move(d.queued_loop);
    // A moved-from string has no guaranteed content, and an empty queued_name is what marks that
    // nothing is queued.
    d.queued_name.clear();
    d.queued_loop.clear();
    if (!point_at(storage, d, d.file_name)) {
        d.failed = true;
        return false;
    }
    return restart(d);
}

std::vector<uint8_t> limited(OggDecoder& d, std::vector<uint8_t> bytes, size_t request) {
    if (bytes.size() > 4 * request) {
        d.leftover.assign(bytes.begin() + static_cast<std::ptrdiff_t>(4 * request), bytes.end());
        bytes.resize(4 * request);
    }
    return bytes;
}

} // namespace

bool ogg_open(Storage& storage, Stream& s) {
    if (sjis::find(s.file_name, ".ogg") == std::string::npos) {
        return false;
    }
    auto d = std::make_unique<OggDecoder>();
    d->file_name = s.file_name;
    d->loop_name = s.loop_name;
    d->loop = s.loop != 0;
    if (!point_at(storage, *d, d->file_name) || !init_ogg_decoder(*d)) {
        return false;
    }
    d->channels = d->info.channels;
    SourceState& src = s.source;
    src.output_format =
        pcm16_format(static_cast<uint16_t>(d->info.channels), static_cast<uint32_t>(d->info.rate));
    src.source_format = src.output_format;
    src.read_chunk = kOggChunk;
    src.output_chunk = kOggChunk;
    // The record is handed over last, so a failed open leaves the stream's source as it was.
    src.ogg = std::move(d);
    return true;
}

std::vector<uint8_t> ogg_read(Storage& storage, Stream& s, int32_t n) {
    OggDecoder& d = *s.source.ogg;
    const size_t request = static_cast<size_t>(n) * kOggChunk;
    if (!d.leftover.empty()) {
        std::vector<uint8_t> kept = std::move(d.leftover);
        d.leftover.clear();
        return limited(d, std::move(kept), request);
    }
    if (d.failed) {
        return {};
    }
    if (d.finished) {
        return std::vector<uint8_t>(request, 0);
    }
    std::vector<uint8_t> out;
    out.reserve(kGrowth);
    // Frames per append: 2048 in stereo or 4096 in mono, 8192 bytes either way. A read therefore
    // passes the requested size by less than 8192 bytes.
    const int piece = 4096 / d.channels;
    while (out.size() < request) {
        float** pcm = nullptr;
        int frames = vorbis_synthesis_pcmout(&d.dsp, &pcm);
        if (frames > 0) {
            int take = std::min(frames, piece);
            append_pcm(d, out, pcm, take);
            // Tells libvorbis how many frames were taken; without it the next pcmout would return
            // the same ones again.
            vorbis_synthesis_read(&d.dsp, take);
            d.samples_this_pass += static_cast<uint64_t>(take);
            continue;
        }
        int p = ogg_stream_packetout(&d.stream, &d.packet);
        if (p == 1) {
            if (vorbis_synthesis(&d.block, &d.packet) == 0) {
                vorbis_synthesis_blockin(&d.dsp, &d.block);
            }
            continue;
        }
        // A negative result reports a gap in the packets; the next call carries on behind it.
        if (p < 0) {
            continue;
        }
        // Checked only once samples and packets are used up, so what the last page brought is
        // still heard. On a stop, the samples gathered so far are returned as a short read.
        if (d.last_page) {
            if (!end_of_stream(storage, s, d)) {
                break;
            }
            continue;
        }
        int q = ogg_sync_pageout(&d.sync, &d.page);
        if (q == 1) {
            // Pages of other logical streams are dropped, and their end-of-stream marks don't end
            // this one.
            if (ogg_page_serialno(&d.page) == d.stream.serialno) {
                ogg_stream_pagein(&d.stream, &d.page);
                d.last_page = ogg_page_eos(&d.page) != 0;
            }
            continue;
        }
        // A file cut short ends where its bytes end.
        if (q == 0 && feed_ogg_decoder(d) == 0) {
            d.last_page = true;
        }
    }
    return limited(d, std::move(out), request);
}

bool ogg_ended(const Stream& s) {
    return s.source.ogg && s.source.ogg->ended;
}

void ogg_queue(Stream& s, const std::string& name, const std::string& loop_name, bool loop) {
    if (!s.source.ogg) {
        return;
    }
    OggDecoder& d = *s.source.ogg;
    d.queued_name = name;
    d.queued_loop = loop_name;
    d.queued_loop_flag = loop;
    d.loop = true;
    d.ended = false;
    // Lets a sound that had already stopped go on: last_page is still set, so the next read
    // reaches end_of_stream again and this time finds the queued name.
    d.finished = false;
}

} // namespace tovrel
