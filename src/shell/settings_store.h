// The player's settings of one game (the registry's place): a text file
// $XDG_CONFIG_HOME/tovrel/<REG_GLOBAL>/<REG_LOCAL>.ini of NAME=TEXT lines.
// The file is read once, on first use (the game's single-instance lock makes
// the store its only writer); writes change the values in memory, and the file
// is replaced whole through a temporary file when a flushed value is written
// or settings_flush is called (at exit), and only when something changed. So a
// crash or a full disk leaves the old file or the new one, never a torn one.
// Value names match without regard to case (single-byte letters), as registry
// value names do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrel {

struct EnvSettings;

struct StoredLine {
    std::string raw;                 // as in the file, for lines that hold no value
    std::optional<std::string> name; // Shift-JIS
    std::string value;               // Shift-JIS
};

// The file as the store last read or wrote it.
struct StoredSettings {
    bool loaded = false;
    bool readable = true; // false: the file exists but could not be read
    std::filesystem::path path;
    std::vector<StoredLine> lines;
    bool changed = false; // values not yet written to the file
};

struct SettingsStore {
    SettingsStore() = default;
    SettingsStore(std::filesystem::path r, std::string c, std::string g)
        : root(std::move(r)), company(std::move(c)), game(std::move(g)) {}

    std::filesystem::path root; // the folder of every game's settings
    std::string company;        // REG_GLOBAL, Shift-JIS
    std::string game;           // REG_LOCAL, Shift-JIS
    // A cache of the file: reading through a const store fills it.
    mutable StoredSettings stored;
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

// 0 on success, -1 when the store has no place (no root, a folder that cannot
// be made, a file that cannot be read).
int reg_write_int(const SettingsStore& store, std::string_view name, int32_t value);
int reg_write_string(const SettingsStore& store, std::string_view name, std::string_view text);
// As reg_write_string, and on disk before it returns (synced), for the values
// that must survive a crash right after.
int reg_write_string_flushed(const SettingsStore& store, std::string_view name,
                             std::string_view text);
// Writes the values changed since the file was last written; 0 when there were
// none or the file was replaced, -1 when it could not be (it is then unchanged
// and the values stay to be written).
int settings_flush(const SettingsStore& store);

} // namespace tovrel
