// The player's settings of one game (the registry's place): a text file
// $XDG_CONFIG_HOME/tovrel/<REG_GLOBAL>/<REG_LOCAL>.ini of NAME=TEXT lines.
// Every operation reads the file afresh; every write replaces it whole through
// a temporary file, so a crash or a full disk leaves the old file or the new
// one, never a torn one. Value names match without regard to case (single-byte
// letters), as registry value names do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrel {

struct EnvSettings;

struct SettingsStore {
    std::filesystem::path root; // the folder of every game's settings
    std::string company;        // REG_GLOBAL, Shift-JIS
    std::string game;           // REG_LOCAL, Shift-JIS
};

// The store named by the env keys REG_GLOBAL and REG_LOCAL below root (on the
// desktop user_settings_folder() of platform/user_folders.h).
SettingsStore open_settings_store(const EnvSettings& env, std::filesystem::path root);

// The file behind the store: an existing folder or file whose name differs only
// in the case of letters is used; otherwise the escaped names.
std::filesystem::path settings_file(const SettingsStore& store);

// Removes the temporary files of writes that a killed run left beside the
// file. Only while this game's single-instance lock is held.
void remove_leftover_temporaries(const SettingsStore& store);

// The stored text's decimal value; the fallback when the value is absent or
// longer than 511 bytes.
int32_t reg_read_int(const SettingsStore& store, std::string_view name, int32_t fallback);
// out receives the fallback, replaced by the stored text when the value exists,
// both cut to size - 1 bytes. 0 found, -1 not found.
int reg_read_string(const SettingsStore& store, std::string_view name, std::string_view fallback,
                    size_t size, std::string& out);
// Every stored value whose name begins with prefix (letter case aside), as
// name and text, from one reading of the file.
std::vector<std::pair<std::string, std::string>> reg_read_prefixed(const SettingsStore& store,
                                                                   std::string_view prefix);

// 0 on success, -1 when the file could not be replaced (it is then unchanged).
int reg_write_int(const SettingsStore& store, std::string_view name, int32_t value);
int reg_write_string(const SettingsStore& store, std::string_view name, std::string_view text);
// As reg_write_string, and on disk before it returns (synced), for the values
// that must survive a crash right after.
int reg_write_string_flushed(const SettingsStore& store, std::string_view name,
                             std::string_view text);

} // namespace tovrel
