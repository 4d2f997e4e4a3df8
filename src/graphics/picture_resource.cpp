/*
 * Reads a resource into memory, either whole or just its first bytes, through one shared loop that
 * differs only in whether a short read is accepted. A missing resource ends the loop at once; only
 * short reads are retried.
 */
#include "graphics/picture_resource.h"

#include <algorithm>
#include <cstdio>

namespace tovrel {
namespace {

constexpr int kReadAttempts = 3;

std::optional<std::vector<uint8_t>> read_bytes(Storage& storage, std::string_view name,
                                               size_t limit, bool whole) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        FileHandle f = open_resource(storage, name, "rb");
        if (!f) {
            return std::nullopt;
        }
        const uint64_t size = resource_size(storage, name);
        // The smaller of size and limit: a 100-byte resource with limit 40 reads 40. An empty
        // resource gives an empty vector, not null.
        std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(size, limit)));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
        // A prefix read keeps whatever arrived, cut to length, so callers must check the size.
        if (got == bytes.size() || !whole) {
            bytes.resize(got);
            return bytes;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<uint8_t>> read_picture_resource(Storage& storage, std::string_view name) {
    return read_bytes(storage, name, SIZE_MAX, true);
}

std::optional<std::vector<uint8_t>> read_picture_prefix(Storage& storage, std::string_view name,
                                                        size_t limit) {
    return read_bytes(storage, name, limit, false);
}

} // namespace tovrel
