// The seen-name table of the system file: names registered by scripts
// (pictures seen, endings reached), kept by hash.
#pragma once

#include "persist/system_file_format.h"

#include <string_view>

namespace tovrel {

// The NameHash of the name cut at its first dot, in lower case.
uint32_t seen_hash(std::string_view sjis_name);
// False when the table is full.
bool seen_register(SeenTable& seen, std::string_view sjis_name);
bool seen_check(const SeenTable& seen, std::string_view sjis_name);

} // namespace tovrel
