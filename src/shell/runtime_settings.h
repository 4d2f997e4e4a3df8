// The settings store as start-up and the exit paths use it: nothing is read
// or written when the runtime has no settings folder.
#pragma once

#include "shell/runtime.h"
#include "shell/settings_values.h"

namespace tovrel {

int32_t read_runtime_setting(const Runtime& rt, Setting s);
// Flushed writes are on disk before this returns.
void write_runtime_setting(const Runtime& rt, Setting s, int32_t value, bool flushed = false);

void write_runtime_setting(const Runtime& rt, TextSetting s, std::string_view text);

// The values without a fixed default, by name.
int32_t read_named_setting(const Runtime& rt, std::string_view name, int32_t fallback);
void write_named_setting(const Runtime& rt, std::string_view name, int32_t value);

} // namespace tovrel
