/*
 * Turns a resource name into a host path, a start offset and a size while the storage lock is
 * held, then serves bounded reads from those three values alone, without asking the storage again.
 */
#include "sound/sound_resource.h"

#include <algorithm>

namespace tovrel {

std::optional<SoundResource> locate_sound_resource(Storage& storage, std::string_view name) {
    std::lock_guard guard(storage.lock);
    FileHandle file = open_resource(storage, name, "rb");
    if (!file) {
        return std::nullopt;
    }
    // The lookup hands back a handle already placed at the resource's first byte, so its position
    // is the base.
    off_t base = ftello(file.get());
    std::optional<std::filesystem::path> path = resource_host_path(storage, name);
    if (base < 0 || !path) {
        return std::nullopt;
    }
    SoundResource r;
    r.path = *path;
    r.base = static_cast<uint64_t>(base);
    r.size = resource_size(storage, name);
    return r;
}

size_t read_sound_resource(const SoundResource& r, uint64_t pos, uint8_t* dest, size_t count) {
    if (pos >= r.size || count == 0) {
        return 0;
    }
    // In a resource of 100 bytes, 32 bytes asked for at position 90 shrink to 10.
    count = static_cast<size_t>(std::min<uint64_t>(count, r.size - pos));
    FileHandle file = open_host_file(r.path, "rb");
    if (!file || fseeko(file.get(), static_cast<off_t>(r.base + pos), SEEK_SET) != 0) {
        return 0;
    }
    return std::fread(dest, 1, count, file.get());
}

} // namespace tovrel
