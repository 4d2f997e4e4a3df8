/*
 * Builds, feeds and tears down the chain of libogg and libvorbis states that turns a sound
 * resource into packets ready for synthesis. Bytes go from the resource through the ahead window
 * into the sync layer, then as pages into the stream layer and as packets into libvorbis. Each
 * stage has a ready flag, set once it is built, so a start that fails halfway can still be cleared
 * and only what exists is freed.
 */
#include "sound/ogg_decoder.h"

#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

constexpr long kReadPiece = 4096;
constexpr size_t kReadAhead = 64 * 1024;

} // namespace

size_t feed_ogg_decoder(OggDecoder& d) {
    char* buffer = ogg_sync_buffer(&d.sync, kReadPiece);
    if (!buffer) {
        return 0;
    }
    // Refills once bytes_read leaves the window; a full window of 64 KiB lasts 16 feeds. When the
    // read yields nothing the window stays empty and 0 goes back, which the callers take as the
    // end of the data.
    if (d.bytes_read < d.ahead_at || d.bytes_read >= d.ahead_at + d.ahead.size()) {
        d.ahead.resize(kReadAhead);
        d.ahead_at = d.bytes_read;
        d.ahead.resize(read_sound_resource(d.resource, d.bytes_read, d.ahead.data(), kReadAhead));
    }
    size_t offset = static_cast<size_t>(d.bytes_read - d.ahead_at);
    size_t got = std::min<size_t>(kReadPiece, d.ahead.size() - offset);
    std::memcpy(buffer, d.ahead.data() + offset, got);
    ogg_sync_wrote(&d.sync, static_cast<long>(got));
    d.bytes_read += got;
    return got;
}

OggDecoder::~OggDecoder() {
    clear_ogg_decoder(*this);
}

void clear_ogg_decoder(OggDecoder& d) {
    // Block and synthesis state go before the info, because vorbis_dsp_clear still reads the
    // vorbis_info it was set up from.
    if (d.dsp_ready) {
        vorbis_block_clear(&d.block);
        vorbis_dsp_clear(&d.dsp);
        d.dsp_ready = false;
    }
    if (d.info_ready) {
        vorbis_comment_clear(&d.comment);
        vorbis_info_clear(&d.info);
        d.info_ready = false;
    }
    if (d.stream_ready) {
        ogg_stream_clear(&d.stream);
        d.stream_ready = false;
    }
    if (d.sync_ready) {
        ogg_sync_clear(&d.sync);
        d.sync_ready = false;
    }
    d.initialised = false;
}

bool init_ogg_decoder(OggDecoder& d) {
    clear_ogg_decoder(d);
    d.bytes_read = 0;
    // The resource may have been replaced since the last start, so bytes kept from the old one
    // must not be served again.
    d.ahead.clear();
    d.ahead_at = 0;
    d.last_page = false;
    d.samples_this_pass = 0;
    ogg_sync_init(&d.sync);
    d.sync_ready = true;
    size_t first = static_cast<size_t>(std::min<uint64_t>(kReadPiece, d.resource.size));
    if (first == 0 || feed_ogg_decoder(d) != first) {
        return false;
    }
    if (ogg_sync_pageout(&d.sync, &d.page) != 1) {
        return false;
    }
    ogg_stream_init(&d.stream, ogg_page_serialno(&d.page));
    d.stream_ready = true;
    vorbis_info_init(&d.info);
    vorbis_comment_init(&d.comment);
    d.info_ready = true;
    if (ogg_stream_pagein(&d.stream, &d.page) < 0 ||
        ogg_stream_packetout(&d.stream, &d.packet) != 1 ||
        vorbis_synthesis_headerin(&d.info, &d.comment, &d.packet) < 0) {
        return false;
    }
    int headers = 1;
    while (headers < 3) {
        int r = ogg_stream_packetout(&d.stream, &d.packet);
        if (r == 1) {
            if (vorbis_synthesis_headerin(&d.info, &d.comment, &d.packet) < 0) {
                return false;
            }
            ++headers;
            continue;
        }
        if (r < 0) {
            return false;
        }
        // 0 asks for more bytes; a negative result means bytes were skipped to regain sync, so the
        // loop just tries again.
        int p = ogg_sync_pageout(&d.sync, &d.page);
        if (p == 1) {
            ogg_stream_pagein(&d.stream, &d.page);
        } else if (p == 0 && feed_ogg_decoder(d) == 0) {
            return false;
        }
    }
    // append_pcm lays out only mono and stereo.
    if (d.info.channels < 1 || d.info.channels > 2 || d.info.rate <= 0) {
        return false;
    }
    if (vorbis_synthesis_init(&d.dsp, &d.info) != 0) {
        return false;
    }
    vorbis_block_init(&d.dsp, &d.block);
    d.dsp_ready = true;
    d.initialised = true;
    return true;
}

} // namespace tovrel
