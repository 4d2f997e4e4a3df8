// The decoder record of the Ogg reader.
#pragma once

#include "sound/sound_resource.h"

#include <ogg/ogg.h>
#include <string>
#include <vector>
#include <vorbis/codec.h>

namespace tovrel {

struct OggDecoder {
    OggDecoder() = default;
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;
    ~OggDecoder();

    ogg_sync_state sync{};
    ogg_stream_state stream{};
    ogg_page page{};
    ogg_packet packet{};
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool sync_ready = false;
    bool stream_ready = false;
    bool info_ready = false;
    bool dsp_ready = false;

    std::string file_name, loop_name;
    std::string queued_name, queued_loop;
    SoundResource resource;
    uint64_t bytes_read = 0;
    // The resource's bytes from ahead_at on, read in one go and handed to the
    // sync layer 4096 at a time, so the file is opened once per 64 KiB.
    std::vector<uint8_t> ahead;
    uint64_t ahead_at = 0;
    std::vector<uint8_t> leftover;
    bool initialised = false;
    bool ended = false;    // the end was reached since the last switch
    bool finished = false; // ended without looping: only silence follows
    bool failed = false;   // a file that would not decode: only silence follows
    bool loop = false;
    bool queued_loop_flag = false;
    bool in_loop_part = false;
    bool last_page = false; // the stream's end-of-stream page went in
    uint64_t samples_this_pass = 0;
    int channels = 0;
};

// Frees the libvorbis and libogg states.
void clear_ogg_decoder(OggDecoder& d);
// The next 4096 bytes of the resource into the sync layer; the bytes read.
size_t feed_ogg_decoder(OggDecoder& d);
// Starts the current resource from its first byte: the three headers, the
// synthesis state. False on any error.
bool init_ogg_decoder(OggDecoder& d);

} // namespace tovrel
