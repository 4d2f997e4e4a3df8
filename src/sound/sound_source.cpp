/*
 * Picks a reader by file name when a Stream opens, and afterwards by whether an Ogg decoder is
 * present.
 */
#include "sound/sound_source.h"

#include "base/sjis.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_source.h"
#include "sound/wav_source.h"

namespace tovrel {

// A ".wav" name that the WAV reader refuses still reaches the Ogg test.
bool open_source(Storage& storage, Stream& s) {
    if (sjis::find(s.file_name, ".wav") != std::string::npos &&
        wav_open(storage, s.source, s.file_name)) {
        return true;
    }
    return sjis::find(s.file_name, ".ogg") != std::string::npos && ogg_open(storage, s);
}

std::vector<uint8_t> read_source(Storage& storage, Stream& s, int32_t n) {
    if (!s.source.ogg) {
        return wav_read(storage, s, n);
    }
    std::vector<uint8_t> bytes = ogg_read(storage, s, n);
    if (ogg_ended(s) && !s.played_through) {
        stream_end_of_data(s);
    }
    return bytes;
}

// Both members may already be empty, so a Stream whose open failed can be closed too.
void close_source(Stream& s) {
    s.source.ogg.reset();
    s.source.resource.reset();
}

void queue_source_next(Stream& s, bool loop) {
    ogg_queue(s, s.queued_name, s.queued_loop, loop);
}

} // namespace tovrel
