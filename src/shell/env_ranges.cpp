/*
 * Compares the integer keys of a fixed table with their ranges and rewrites the stored text of an
 * entry that lies outside, so that later lookups through env_int see the corrected number. A key
 * that is absent from the settings stays absent.
 */
#include "shell/env_ranges.h"

#include <algorithm>

namespace tovrel {
namespace {

struct EnvRange {
    EnvInt key;
    int32_t min;
    int32_t max;
    bool use_default; // else the nearer bound
};

// Sizes beyond the bounds have no window and no page to show them in.
constexpr EnvRange kRanges[] = {
    {EnvInt::CLIENT_WIDTH, 1, 8192, true}, {EnvInt::CLIENT_HEIGHT, 1, 8192, true},
    {EnvInt::MAX_FPS, 1, 80, false},       {EnvInt::MUSICVOL, 0, 1000, false},
    {EnvInt::VOICEVOL, 0, 1000, false},    {EnvInt::SOUNDVOL, 0, 1000, false},
    {EnvInt::JOYUSE, 0, 2, false},
};

} // namespace

std::vector<std::string> keep_env_in_range(EnvSettings& env) {
    std::vector<std::string> reports;
    for (const EnvRange& r : kRanges) {
        const EnvIntKey& key = kEnvIntKeys[static_cast<size_t>(r.key)];
        auto at = env.first.find(std::string(key.name));
        if (at == env.first.end()) {
            continue;
        }
        int32_t value = env_int(env, r.key);
        if (value >= r.min && value <= r.max) {
            continue;
        }
        // A CLIENT_WIDTH of 0 goes back to the key's default, while a MAX_FPS of 200 becomes 80.
        int32_t used = r.use_default ? key.fallback : std::clamp(value, r.min, r.max);
        std::string& text = env.entries[at->second].value;
        // The report quotes the old text, so it has to be built before the entry is overwritten.
        reports.push_back("tovrel.env: " + std::string(key.name) + " " + text + " is outside " +
                          std::to_string(r.min) + " to " + std::to_string(r.max) + "; " +
                          std::to_string(used) + " is used instead");
        text = std::to_string(used);
    }
    return reports;
}

} // namespace tovrel
