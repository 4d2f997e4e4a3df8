// Recently decoded pictures, most recent first, charged against a memory
// budget; the least recently used go first when the budget is exceeded.
#pragma once

#include "graphics/picture_image.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace tovrel {

constexpr uint64_t kMinPictureBudget = 0x400000;
constexpr uint64_t kMaxPictureBudget = 0x10000000;

struct CachedPicture {
    std::string base_name; // compared without regard to case
    std::string extension; // of the file that was decoded: ".png", ".bmp", ".rct", ".rc8"
    uint64_t cost = 0;
    std::shared_ptr<const PictureImage> image; // never written once cached
};

struct PictureCache {
    uint64_t budget = kMinPictureBudget;
    uint64_t total = 0;
    std::list<CachedPicture> entries; // most recent first
    uint64_t lookups = 0;
    uint64_t hits = 0;
};

// Half of the physical memory available at start-up, kept within 4 MiB and 256 MiB.
void set_picture_cache_budget(PictureCache& cache, uint64_t available_physical_memory);

// Bytes charged for a picture: its pixel rows, the page record, and the colour
// table of an 8-bit picture.
uint64_t picture_cost(const PictureImage& image);

// The entry of a base name, or null; does not count or reorder.
const CachedPicture* find_cached_picture(const PictureCache& cache, std::string_view base_name);
// Counts a lookup; on a hit counts it, makes the entry the most recent and
// evicts as needed. Null on a miss.
std::shared_ptr<const PictureImage> take_cached_picture(PictureCache& cache,
                                                        std::string_view base_name);
// Adds an entry at the head and evicts least recently used entries while the
// total exceeds the budget (possibly the new entry itself).
void add_cached_picture(PictureCache& cache, std::string_view base_name, std::string_view extension,
                        std::shared_ptr<const PictureImage> image);

// hits x 100 / lookups, 0 before the first lookup.
int picture_cache_hit_rate(const PictureCache& cache);
size_t picture_cache_count(const PictureCache& cache);

} // namespace tovrel
