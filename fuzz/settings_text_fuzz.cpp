// Any bytes as the texts of settings: the env file reader, the headless input
// script and answer readers must take them without fault, and the settings
// store's escaping must give back exactly the bytes it was given.
#include "platform/headless/input_script.h"
#include "shell/env_settings.h"
#include "shell/settings_escape.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tovrel::EnvSettings env = tovrel::parse_env(bytes);
    if (env.entries.size() > 400) {
        __builtin_trap();
    }
    for (const tovrel::EnvEntry& e : env.entries) {
        if (e.key.empty() || e.value.empty() || tovrel::env_find(env, e.key) == nullptr) {
            __builtin_trap();
        }
    }
    tovrel::parse_input_script(bytes);
    tovrel::parse_answer_list(bytes);
    for (auto use :
         {tovrel::EscapeFor::Value, tovrel::EscapeFor::Name, tovrel::EscapeFor::PathPart}) {
        std::string escaped = tovrel::escape_settings_text(bytes, use);
        if (escaped.find('\n') != std::string::npos ||
            tovrel::unescape_settings_text(escaped) != bytes) {
            __builtin_trap();
        }
        if (use == tovrel::EscapeFor::PathPart &&
            (escaped.find('/') != std::string::npos || escaped.starts_with('.'))) {
            __builtin_trap();
        }
    }
    return 0;
}
