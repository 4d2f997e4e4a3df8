// The Ogg Vorbis reader on libogg's sync and stream layers and libvorbis's
// synthesis calls: pages read 4096 bytes at a time from the resource, packets
// decoded into 16-bit interleaved PCM, the loop part and the queued file
// following at the end of the stream without a gap.
#pragma once

#include "sound/sound_resource.h"
#include "sound/stream.h"
#include "storage/storage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

inline constexpr uint32_t kOggChunk = 35280;

// Opens the stream's file: the decoder record, its output format and chunks.
bool ogg_open(Storage& storage, Stream& stream);
// n chunks' worth of bytes or more (up to 4 x), or fewer at the end of a sound
// that does not loop.
std::vector<uint8_t> ogg_read(Storage& storage, Stream& stream, int32_t n);
// Whether the end of the data was reached since the last switch.
bool ogg_ended(const Stream& stream);
// The file that follows the current pass.
void ogg_queue(Stream& stream, const std::string& name, const std::string& loop_name, bool loop);

} // namespace tovrel
