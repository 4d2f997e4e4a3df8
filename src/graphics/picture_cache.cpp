/*
 * Keeps decoded pictures in a list ordered by use and bounded by their summed cost. A hit moves an
 * entry to the front and eviction takes from the back. total must equal the sum of the entries'
 * costs, so whatever adds or removes an entry adjusts it too.
 */
#include "graphics/picture_cache.h"

#include "base/sjis.h"

#include <algorithm>

namespace tovrel {
namespace {

constexpr uint64_t kPageRecordCost = 628;
constexpr uint64_t kColourTableCost = 1024;

void evict_over_budget(PictureCache& cache) {
    // May empty the list when even the last entry is over budget.
    while (cache.total > cache.budget && !cache.entries.empty()) {
        cache.total -= cache.entries.back().cost;
        cache.entries.pop_back();
    }
}

std::list<CachedPicture>::iterator find_entry(PictureCache& cache, std::string_view base_name) {
    return std::find_if(cache.entries.begin(), cache.entries.end(), [&](const CachedPicture& e) {
        return sjis::equals_nocase(e.base_name, base_name);
    });
}

} // namespace

void set_picture_cache_budget(PictureCache& cache, uint64_t available_physical_memory) {
    // With 1 GiB available, half is 512 MiB, cut to 256 MiB.
    cache.budget = std::clamp(available_physical_memory / 2, kMinPictureBudget, kMaxPictureBudget);
    evict_over_budget(cache);
}

uint64_t picture_cost(const PictureImage& image) {
    // An 8-bit picture with stride 300 and height 200 costs 60000 + 628 + 1024 = 61652.
    return uint64_t(image.stride) * uint64_t(image.height) + kPageRecordCost +
           (image.is8bit ? kColourTableCost : 0);
}

const CachedPicture* find_cached_picture(const PictureCache& cache, std::string_view base_name) {
    for (const CachedPicture& e : cache.entries) {
        if (sjis::equals_nocase(e.base_name, base_name)) {
            return &e;
        }
    }
    return nullptr;
}

std::shared_ptr<const PictureImage> take_cached_picture(PictureCache& cache,
                                                        std::string_view base_name) {
    ++cache.lookups;
    auto it = find_entry(cache, base_name);
    if (it == cache.entries.end()) {
        return nullptr;
    }
    ++cache.hits;
    // splice relinks the node without copying the picture.
    cache.entries.splice(cache.entries.begin(), cache.entries, it);
    // This shared pointer keeps the picture alive for the caller even if its entry is evicted.
    std::shared_ptr<const PictureImage> image = cache.entries.front().image;
    evict_over_budget(cache);
    return image;
}

void add_cached_picture(PictureCache& cache, std::string_view base_name, std::string_view extension,
                        std::shared_ptr<const PictureImage> image) {
    // An older entry of the same name goes first, so a name occurs once and its cost is not
    // counted twice.
    auto old = find_entry(cache, base_name);
    if (old != cache.entries.end()) {
        cache.total -= old->cost;
        cache.entries.erase(old);
    }
    CachedPicture entry;
    entry.base_name = base_name;
    entry.extension = extension;
    // Needs a non-null image, and is read before the pointer is moved away.
    entry.cost = picture_cost(*image);
    entry.image = std::move(image);
    cache.total += entry.cost;
    cache.entries.push_front(std::move(entry));
    evict_over_budget(cache);
}

int picture_cache_hit_rate(const PictureCache& cache) {
    // Rounded down: 2 hits in 3 lookups give 66.
    return cache.lookups == 0 ? 0 : int(cache.hits * 100 / cache.lookups);
}

size_t picture_cache_count(const PictureCache& cache) {
    return cache.entries.size();
}

} // namespace tovrel
