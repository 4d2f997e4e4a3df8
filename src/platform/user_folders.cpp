/*
 * Builds the three folder paths from environment variables through one shared helper; nothing is
 * created on disk.
 */
#include "platform/user_folders.h"

#include <cstdlib>

namespace tovrel {
namespace {

// The rules ignore relative paths in these variables.
std::filesystem::path xdg_folder(const char* variable, const char* below_home) {
    // An unset, empty or relative value falls through to HOME, and an unusable HOME gives an empty
    // path, which callers must check for.
    if (const char* set = std::getenv(variable); set && set[0] == '/') {
        return std::filesystem::path(set) / "tovrel";
    }
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home) / below_home / "tovrel";
    }
    return {};
}

} // namespace

std::filesystem::path user_settings_folder() {
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path user_data_folder() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path user_state_folder() {
    return xdg_folder("XDG_STATE_HOME", ".local/state");
}

} // namespace tovrel
