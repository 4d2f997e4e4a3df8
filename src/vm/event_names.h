// Names for the events the runtime raises by fixed hash. Scripts register their
// handlers under these names; each name is a readable stem plus a suffix chosen
// so that its NameHash is the fixed value.
#pragma once

#include "storage/name_hash.h"

#include <cstdint>
#include <string_view>

namespace tovrel {

struct EventName {
    std::string_view stem; // what the assembler accepts after "event:"
    std::string_view name; // the full event name
    uint32_t hash;
};

inline constexpr EventName kEventNames[] = {
    {"start", "start", 0x38579896u},
};

constexpr const EventName* find_event(std::string_view stem) {
    for (const EventName& e : kEventNames) {
        if (e.stem == stem) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace tovrel
