/*
 * Looks up a setting's stored name and default by using its enum value as an index into the key
 * tables, which works because enum and table are generated from the same settings_values.def.
 */
#include "shell/settings_values.h"

namespace tovrel {

int32_t setting_default(const EnvSettings& env, Setting s) {
    const SettingKey& key = kSettingKeys[static_cast<size_t>(s)];
    // A seeded key's own fallback is only a filler 0, so seeded decides first.
    return key.seeded ? env_int(env, key.seed) : key.fallback;
}

int32_t read_setting(const SettingsStore& store, const EnvSettings& env, Setting s) {
    return reg_read_int(store, setting_name(s), setting_default(env, s));
}

int write_setting(const SettingsStore& store, Setting s, int32_t value) {
    return reg_write_int(store, setting_name(s), value);
}

std::string read_setting(const SettingsStore& store, TextSetting s) {
    const TextSettingKey& key = kTextSettingKeys[static_cast<size_t>(s)];
    std::string text;
    reg_read_string(store, key.name, key.fallback, key.size, text);
    return text;
}

std::string voice_setup_name(int index) {
    return "VoiceSetupLvl" + std::to_string(index);
}

} // namespace tovrel
