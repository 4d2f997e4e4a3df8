// The WAV reader: RIFF files with PCM or Microsoft ADPCM data, read one chunk
// per refill, with the loop part and the queued file taking over at the end
// of a pass.
#pragma once

#include "sound/stream.h"
#include "storage/storage.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrel {

inline constexpr uint32_t kPcmChunkBase = 35280;
inline constexpr uint32_t kAdpcmChunkBase = 8820;

// Reads the named file's chunk headers into the source: formats, chunk sizes,
// where its data is. False (the source unchanged) when it cannot be played.
bool wav_open(Storage& storage, SourceState& source, std::string_view name);

// Up to n chunks of output bytes; switches files at the end of a pass.
std::vector<uint8_t> wav_read(Storage& storage, Stream& stream, int32_t n);

} // namespace tovrel
