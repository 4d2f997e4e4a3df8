// The game author's settings file "tovrel.env": key/value lines read once at
// start-up, looked up by exact key, the first of duplicate keys winning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrel {

struct Storage;

struct EnvEntry {
    std::string key;   // Shift-JIS
    std::string value; // Shift-JIS, "|" already turned into blanks
};

struct EnvSettings {
    std::vector<EnvEntry> entries; // file order
    // Key -> position of its first entry.
    std::unordered_map<std::string, size_t> first;
};

inline constexpr std::string_view kEnvFileName = "tovrel.env";

// Reads the bytes of an env file; damaged or odd lines are skipped by the rules
// of the format, never refused.
EnvSettings parse_env(std::string_view bytes);
// Reads the file through the resource groups; a missing file gives no entries.
EnvSettings read_env_file(Storage& storage, std::string_view name = kEnvFileName);

const std::string* env_find(const EnvSettings& env, std::string_view key);
// The value by the decimal rule (0 when it is not a number), else the fallback.
int32_t env_int(const EnvSettings& env, std::string_view key, int32_t fallback);
// The value or the fallback (Shift-JIS), cut to size - 1 bytes when size is
// nonzero.
std::string env_string(const EnvSettings& env, std::string_view key, size_t size,
                       std::string_view fallback);

// The keys the runtime reads, with their defaults.
enum class EnvInt {
#define ENV_INT(key, fallback) key,
#define ENV_TEXT(key, fallback, size)
#include "shell/env_keys.def"
#undef ENV_INT
#undef ENV_TEXT
};

enum class EnvText {
#define ENV_INT(key, fallback)
#define ENV_TEXT(key, fallback, size) key,
#include "shell/env_keys.def"
#undef ENV_INT
#undef ENV_TEXT
};

struct EnvIntKey {
    std::string_view name;
    int32_t fallback;
};

struct EnvTextKey {
    std::string_view name;
    std::string_view fallback_utf8;
    size_t size;
};

inline constexpr EnvIntKey kEnvIntKeys[] = {
#define ENV_INT(key, fallback) {#key, fallback},
#define ENV_TEXT(key, fallback, size)
#include "shell/env_keys.def"
#undef ENV_INT
#undef ENV_TEXT
};

inline constexpr EnvTextKey kEnvTextKeys[] = {
#define ENV_INT(key, fallback)
#define ENV_TEXT(key, fallback, size) {#key, fallback, size},
#include "shell/env_keys.def"
#undef ENV_INT
#undef ENV_TEXT
};

int32_t env_int(const EnvSettings& env, EnvInt key);
// Shift-JIS.
std::string env_string(const EnvSettings& env, EnvText key);

} // namespace tovrel
