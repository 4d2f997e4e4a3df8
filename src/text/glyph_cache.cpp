/*
 * Keeps reduced glyph images in one growing block, with an advance and an offset table indexed by
 * the character's key, and converts the whole to and from its file image. A cache begins with
 * start_empty_cache or read_glyph_cache, after which store_glyph appends images and image() finds
 * them. Offset 0 means that a key is not cached, which is why the block's first 4 bytes are never
 * given to a glyph.
 */
#include "text/glyph_cache.h"

#include "storage/host_files.h"
#include "storage/safe_file.h"
#include "storage/write_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tovrel {
namespace {

// Far more than every glyph of a face at any size a game uses; a larger file
// is taken for a damaged one.
constexpr uint64_t kLargestGlyphData = 256u << 20;

// The fields follow one another: 65536 advance bytes from 268 end at 65804, and 65536 offsets of 4
// bytes end at 327948, where the capacity stands just before the used count.
constexpr size_t kWidthAt = 260;
constexpr size_t kHeightAt = 264;
constexpr size_t kAdvanceAt = 268;
constexpr size_t kOffsetAt = 65804;
constexpr size_t kUsedAt = 327952;

// Byte by byte, so the file is little-endian whatever the host's byte order.
void put32(std::string& out, size_t at, uint32_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
    out[at + 2] = char((v >> 16) & 0xFF);
    out[at + 3] = char(v >> 24);
}

uint32_t get32(std::string_view in, size_t at) {
    return uint32_t(uint8_t(in[at])) | uint32_t(uint8_t(in[at + 1])) << 8 |
           uint32_t(uint8_t(in[at + 2])) << 16 | uint32_t(uint8_t(in[at + 3])) << 24;
}

} // namespace

// The pointer leads into the block, so a store_glyph that makes the block grow can invalidate it.
const uint8_t* GlyphCache::image(uint16_t key) const {
    if (offset[key] == 0 || advance[key] == 0) {
        return nullptr;
    }
    return data.data() + offset[key];
}

std::optional<std::filesystem::path> glyph_cache_path(const std::filesystem::path& folder,
                                                      std::string_view face, int32_t cache_width,
                                                      int32_t cache_height, bool smart) {
    char sizes[32];
    // Sizes are padded to at least three digits; even two full-length integers fit the 32 bytes.
    std::snprintf(sizes, sizeof sizes, "_%03dx%03d.fcd", cache_width, cache_height);
    std::string name =
        std::string("savedata\\") + (smart ? "fca_" : "fc_") + std::string(face) + sizes;
    return path_for_writing(folder, name);
}

void start_empty_cache(GlyphCache& c, std::string_view face, int32_t cache_width,
                       int32_t cache_height) {
    // Cut to 259 bytes so that the file's 260-byte face field keeps a closing zero.
    c.face = std::string(face.substr(0, kGlyphFaceBytes - 1));
    c.cache_width = cache_width;
    c.cache_height = cache_height;
    std::fill(c.advance.begin(), c.advance.end(), 0);
    std::fill(c.offset.begin(), c.offset.end(), 0);
    c.capacity = kGlyphCacheStep;
    c.used = 4;
    c.data.assign(c.capacity, 0);
    c.dirty = false;
}

// Everything is checked against the bytes before the cache is changed, so a refusal leaves the old
// contents whole. The face stored in the file is not compared; the caller's name is taken.
bool read_glyph_cache(GlyphCache& c, std::string_view bytes, std::string_view face,
                      int32_t cache_width, int32_t cache_height) {
    if (bytes.size() < kGlyphCacheHead || cache_height < 4) {
        return false;
    }
    uint32_t used = get32(bytes, kUsedAt);
    if (int32_t(get32(bytes, kWidthAt)) != cache_width ||
        int32_t(get32(bytes, kHeightAt)) != cache_height || used < 4 ||
        used > bytes.size() - kGlyphCacheHead) {
        return false;
    }
    const size_t rows = size_t(cache_height / 4);
    std::vector<int32_t> offsets(kGlyphKeys);
    for (size_t k = 0; k < kGlyphKeys; ++k) {
        offsets[k] = int32_t(get32(bytes, kOffsetAt + 4 * k));
        // An image takes advance times rows bytes: with cache height 80 there are 20 rows, so
        // advance 10 needs 200 bytes, and offset 4 requires a used count of at least 204. Offsets
        // 1 to 3 and negative ones are refused.
        size_t a = uint8_t(bytes[kAdvanceAt + k]);
        if (offsets[k] != 0 &&
            (offsets[k] < 4 || uint64_t(offsets[k]) + a * rows > uint64_t(used))) {
            return false;
        }
    }
    // This also clears the dirty flag, so a cache just read does not count as changed.
    start_empty_cache(c, face, cache_width, cache_height);
    std::memcpy(c.advance.data(), bytes.data() + kAdvanceAt, kGlyphKeys);
    c.offset = std::move(offsets);
    c.used = used;
    // The capacity in the file is ignored; a whole step of free room is added to what is used.
    c.capacity = used + kGlyphCacheStep;
    c.data.assign(c.capacity, 0);
    std::memcpy(c.data.data(), bytes.data() + kGlyphCacheHead, used);
    return true;
}

bool read_cache_file(GlyphCache& c, const std::filesystem::path& path, std::string_view face,
                     int32_t cache_width, int32_t cache_height) {
    FileHandle in = open_host_file(path, "rb");
    if (!in) {
        return false;
    }
    uint64_t length = open_file_length(in.get());
    // Tested before the buffer is allocated, so a huge file costs no memory.
    if (length > kGlyphCacheHead + kLargestGlyphData) {
        return false;
    }
    std::string bytes(size_t(length), '\0');
    return std::fread(bytes.data(), 1, bytes.size(), in.get()) == bytes.size() &&
           read_glyph_cache(c, bytes, face, cache_width, cache_height);
}

std::string glyph_cache_bytes(const GlyphCache& c) {
    // Only the used part of the block is written, and zero filling covers the rest of the face
    // field and the head's last 4 bytes.
    std::string out(kGlyphCacheHead + c.used, '\0');
    std::memcpy(out.data(), c.face.data(), std::min(c.face.size(), kGlyphFaceBytes - 1));
    put32(out, kWidthAt, uint32_t(c.cache_width));
    put32(out, kHeightAt, uint32_t(c.cache_height));
    std::memcpy(out.data() + kAdvanceAt, c.advance.data(), kGlyphKeys);
    for (size_t k = 0; k < kGlyphKeys; ++k) {
        put32(out, kOffsetAt + 4 * k, uint32_t(c.offset[k]));
    }
    put32(out, kUsedAt - 4, c.capacity);
    put32(out, kUsedAt, c.used);
    std::memcpy(out.data() + kGlyphCacheHead, c.data.data(), c.used);
    return out;
}

// Packs the rows together without the source's stride and appends them. Storing a key again adds a
// new image and points the key at it.
void store_glyph(GlyphCache& c, uint16_t key, int32_t advance, const uint8_t* rows, size_t stride) {
    if (advance <= 0 || advance >= 256 || !c.open()) {
        return;
    }
    c.advance[key] = uint8_t(advance);
    const size_t n = size_t(advance);
    // The block grows by whole steps until the glyph fits, however tall it is.
    while (uint64_t(n) * uint64_t(c.cache_height) + c.used + 16 >= c.capacity) {
        c.capacity += kGlyphCacheStep;
    }
    c.data.resize(c.capacity);
    c.offset[key] = int32_t(c.used);
    // Taken after the resize, which may move the block.
    uint8_t* out = c.data.data() + c.used;
    for (int32_t r = 0; r < c.rows(); ++r) {
        std::memcpy(out + size_t(r) * n, rows + size_t(r) * stride, n);
    }
    c.used += uint32_t(n * size_t(c.rows()));
    c.dirty = true;
}

bool write_cache_file(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    // An error here is not reported by itself; the result is that of the write.
    std::filesystem::create_directories(path.parent_path(), ec);
    return write_file_safely(
        path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace tovrel
