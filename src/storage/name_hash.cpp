/*
 * Pins the hash's values at compile time and folds case before hashing resource names.
 */
#include "storage/name_hash.h"

#include "base/sjis.h"

namespace tovrel {

static_assert(name_hash("") == 0);
static_assert(name_hash("123456789") == 0xCBF43926u);

uint32_t resource_key(std::string_view name) {
    return name_hash(sjis::to_lower(name));
}

} // namespace tovrel
