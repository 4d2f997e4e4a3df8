// Hashes of what a dialog shows, so that a step in which nothing changed and
// nothing came in draws nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tovrel {

inline void mix_into(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

inline void mix_into(size_t& seed, const std::string& text) {
    mix_into(seed, std::hash<std::string>()(text));
}

} // namespace tovrel
