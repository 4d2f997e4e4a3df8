/*
 * Keeps a table of name hashes in which 0 marks a free entry; registering a known name succeeds
 * without using another entry.
 */
#include "persist/seen_names.h"

#include "base/sjis.h"
#include "storage/name_hash.h"

#include <algorithm>

namespace tovrel {

uint32_t seen_hash(std::string_view name) {
    // "BG01.png" and "bg01.bmp" therefore share one entry; a name without a dot is hashed whole.
    return name_hash(sjis::to_lower(name.substr(0, name.find('.'))));
}

bool seen_register(SeenTable& seen, std::string_view name) {
    uint32_t hash = seen_hash(name);
    if (seen_check(seen, name)) {
        return true;
    }
    auto free = std::find(seen.begin(), seen.end(), 0u);
    if (free == seen.end()) {
        return false;
    }
    *free = hash;
    return true;
}

bool seen_check(const SeenTable& seen, std::string_view name) {
    return std::find(seen.begin(), seen.end(), seen_hash(name)) != seen.end();
}

} // namespace tovrel
