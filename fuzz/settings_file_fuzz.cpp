// Any bytes as a game's settings file: every value reads, and writing one value
// keeps every other value as it was and reads back what was written.
#include "shell/env_settings.h"
#include "shell/settings_store.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace tovrel;

namespace {

const SettingsStore& store() {
    static SettingsStore s = [] {
        char pattern[] = "/tmp/fuzz-settings-XXXXXX";
        std::filesystem::path root = mkdtemp(pattern) ? pattern : "/tmp/fuzz-settings";
        return open_settings_store(parse_env("REG_GLOBAL Fuzz\nREG_LOCAL File\n"), root);
    }();
    return s;
}

std::string read(const SettingsStore& s, const std::string& name) {
    std::string out;
    return reg_read_string(s, name, "<none>", 4096, out) == 0 ? out : "<none>";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SettingsStore& s = store();
    std::filesystem::path file = settings_file(s);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << std::string_view(reinterpret_cast<const char*>(data), size);

    std::map<std::string, std::string> before;
    for (const auto& [name, text] : reg_read_prefixed(s, "")) {
        if (name.size() < 512 && !before.count(name)) {
            before[name] = read(s, name);
        }
    }
    if (reg_write_string(s, "FuzzWritten", "a=b\nc") != 0 || read(s, "FuzzWritten") != "a=b\nc") {
        __builtin_trap();
    }
    for (const auto& [name, text] : before) {
        if (name.size() == 11 && read(s, name) == "a=b\nc") {
            continue; // the written name itself, in another letter case
        }
        if (read(s, name) != text) {
            __builtin_trap();
        }
    }
    return 0;
}
