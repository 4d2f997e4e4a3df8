// The named values of the settings store with their defaults, so that callers
// read and write them by a checked name. Values without a fixed default
// (FastModeFlg_AR, FullScWide5, IsTalkFemale, CapFolder) are read by name.
#pragma once

#include "shell/env_settings.h"
#include "shell/settings_store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel {

enum class Setting {
#define SETTING_INT(name, fallback) name,
#define SETTING_SEEDED(name, env_key) name,
#define SETTING_TEXT(name, fallback, size)
#include "shell/settings_values.def"
#undef SETTING_INT
#undef SETTING_SEEDED
#undef SETTING_TEXT
};

enum class TextSetting {
#define SETTING_INT(name, fallback)
#define SETTING_SEEDED(name, env_key)
#define SETTING_TEXT(name, fallback, size) name,
#include "shell/settings_values.def"
#undef SETTING_INT
#undef SETTING_SEEDED
#undef SETTING_TEXT
};

struct SettingKey {
    std::string_view name;
    int32_t fallback;
    bool seeded; // the default is the env key's value
    EnvInt seed;
};

struct TextSettingKey {
    std::string_view name;
    std::string_view fallback;
    size_t size;
};

inline constexpr SettingKey kSettingKeys[] = {
#define SETTING_INT(name, fallback) {#name, fallback, false, EnvInt::CLIENT_WIDTH},
#define SETTING_SEEDED(name, env_key) {#name, 0, true, EnvInt::env_key},
#define SETTING_TEXT(name, fallback, size)
#include "shell/settings_values.def"
#undef SETTING_INT
#undef SETTING_SEEDED
#undef SETTING_TEXT
};

inline constexpr TextSettingKey kTextSettingKeys[] = {
#define SETTING_INT(name, fallback)
#define SETTING_SEEDED(name, env_key)
#define SETTING_TEXT(name, fallback, size) {#name, fallback, size},
#include "shell/settings_values.def"
#undef SETTING_INT
#undef SETTING_SEEDED
#undef SETTING_TEXT
};

inline std::string_view setting_name(Setting s) {
    return kSettingKeys[static_cast<size_t>(s)].name;
}
// The default: fixed, or the env key's value (or that key's own default).
int32_t setting_default(const EnvSettings& env, Setting s);

int32_t read_setting(const SettingsStore& store, const EnvSettings& env, Setting s);
int write_setting(const SettingsStore& store, Setting s, int32_t value);
std::string read_setting(const SettingsStore& store, TextSetting s);

// "VoiceSetupLvl%d": the per-voice switches 0 to 29, 1000 on (the default), 0 off.
inline constexpr int kVoiceSetupCount = 30;
inline constexpr int32_t kVoiceSetupOn = 1000;
std::string voice_setup_name(int index);

} // namespace tovrel
