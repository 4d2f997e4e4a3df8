// Rendered glyph images of one face and size, in memory and in its ".fcd"
// file, which is the record's own image: the 327960-byte head (face, sizes,
// the advance and offset tables) and then the data block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

inline constexpr size_t kGlyphKeys = 65536;
inline constexpr size_t kGlyphCacheHead = 327960;
inline constexpr uint32_t kGlyphCacheStep = 0x80000;
inline constexpr size_t kGlyphFaceBytes = 260;

struct GlyphCache {
    std::string face;         // Shift-JIS; empty: no cache open
    int32_t cache_width = 0;  // 4 x the half-width advance
    int32_t cache_height = 0; // 4 x the character size
    std::vector<uint8_t> advance = std::vector<uint8_t>(kGlyphKeys);
    std::vector<int32_t> offset = std::vector<int32_t>(kGlyphKeys);
    uint32_t capacity = 0;
    uint32_t used = 0;
    std::vector<uint8_t> data;
    bool dirty = false;

    bool open() const { return !face.empty(); }
    int32_t rows() const { return cache_height / 4; }
    // The cached image of a key, advance bytes by rows(); null when not cached.
    const uint8_t* image(uint16_t key) const;
};

// The two bytes of a character read as a little-endian number.
inline uint16_t glyph_key(std::string_view sjis_char) {
    uint16_t key = static_cast<unsigned char>(sjis_char[0]);
    if (sjis_char.size() > 1) {
        key = static_cast<uint16_t>(key | static_cast<unsigned char>(sjis_char[1]) << 8);
    }
    return key;
}

// "savedata\fc_FACE_WWWxHHH.fcd" ("fca_" with FONTCACHESMART) as a host path
// below the folder; nothing when the face name would lead out of it.
std::optional<std::filesystem::path> glyph_cache_path(const std::filesystem::path& folder,
                                                      std::string_view face, int32_t cache_width,
                                                      int32_t cache_height, bool smart);

// An empty cache: tables zeroed, a 512 KiB block, 4 bytes used.
void start_empty_cache(GlyphCache& c, std::string_view face, int32_t cache_width,
                       int32_t cache_height);
// The file's contents; false (the cache untouched) when the bytes are no
// complete cache of these sizes or a table names bytes outside the block.
bool read_glyph_cache(GlyphCache& c, std::string_view bytes, std::string_view face,
                      int32_t cache_width, int32_t cache_height);
// The same from the file at path; false for a missing, unreadable or damaged
// file, and for one larger than any cache a game makes.
bool read_cache_file(GlyphCache& c, const std::filesystem::path& path, std::string_view face,
                     int32_t cache_width, int32_t cache_height);
std::string glyph_cache_bytes(const GlyphCache& c);
// Stores rows() rows of advance bytes; advances of 256 or more are not stored.
void store_glyph(GlyphCache& c, uint16_t key, int32_t advance, const uint8_t* rows, size_t stride);

// Writes the file through a new temporary file, synced and renamed into place;
// a planted link is never written through. False when any step failed.
bool write_cache_file(const std::filesystem::path& path, const std::string& bytes);

} // namespace tovrel
