// A sound resource as the sources read it: the real file (loose or the archive
// holding it), where the resource starts in it and its size. Every read opens
// the real file, seeks, reads and closes, so no handle stays open while a
// sound plays, and never reads past the resource.
#pragma once

#include "storage/storage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tovrel {

struct SoundResource {
    std::filesystem::path path;
    uint64_t base = 0;
    uint64_t size = 0;
};

// Through the resource lookup, under its lock.
std::optional<SoundResource> locate_sound_resource(Storage& storage, std::string_view name);

// Up to count bytes from position pos of the resource; the number read.
size_t read_sound_resource(const SoundResource& r, uint64_t pos, uint8_t* dest, size_t count);

} // namespace tovrel
