// A Stream's source: the WAV or the Ogg reader, chosen by the file's name.
#pragma once

#include "sound/stream.h"
#include "storage/storage.h"

#include <cstdint>
#include <vector>

namespace tovrel {

// The WAV reader for names with ".wav", then the Ogg reader for ".ogg".
bool open_source(Storage& storage, Stream& stream);
// n output chunks' worth of bytes (fewer or none at times); signals the end of
// the data to the Stream.
std::vector<uint8_t> read_source(Storage& storage, Stream& stream, int32_t n);
void close_source(Stream& stream);
// The file that follows the current pass (the Ogg decoder keeps its own copy).
void queue_source_next(Stream& stream, bool loop);

} // namespace tovrel
