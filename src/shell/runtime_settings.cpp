/*
 * Stands between callers holding a Runtime and the settings store: an empty root means reads
 * answer with a default and writes return without effect.
 */
#include "shell/runtime_settings.h"

#include <string>

namespace tovrel {

int32_t read_runtime_setting(const Runtime& rt, Setting s) {
    if (rt.settings.root.empty()) {
        // A seeded setting gives its env key's value here, not the 0 in its table row.
        return setting_default(rt.env, s);
    }
    return read_setting(rt.settings, rt.env, s);
}

void write_runtime_setting(const Runtime& rt, Setting s, int32_t value, bool flushed) {
    if (rt.settings.root.empty()) {
        return;
    }
    std::string text = std::to_string(value);
    // An unflushed value waits in memory for the next flushed write or settings_flush, so a crash
    // before then loses it.
    if (flushed) {
        reg_write_string_flushed(rt.settings, setting_name(s), text);
    } else {
        reg_write_string(rt.settings, setting_name(s), text);
    }
}

void write_runtime_setting(const Runtime& rt, TextSetting s, std::string_view text) {
    if (!rt.settings.root.empty()) {
        reg_write_string(rt.settings, kTextSettingKeys[static_cast<size_t>(s)].name, text);
    }
}

int32_t read_named_setting(const Runtime& rt, std::string_view name, int32_t fallback) {
    return rt.settings.root.empty() ? fallback : reg_read_int(rt.settings, name, fallback);
}

void write_named_setting(const Runtime& rt, std::string_view name, int32_t value) {
    if (!rt.settings.root.empty()) {
        reg_write_int(rt.settings, name, value);
    }
}

} // namespace tovrel
