// The per-user folders of the XDG base-directory rules that the runtime keeps
// its files in, each with a "tovrel" folder of its own.
#pragma once

#include <filesystem>

namespace tovrel {

// $XDG_CONFIG_HOME/tovrel, else ~/.config/tovrel: the settings store.
// Empty when neither variable holds an absolute path.
std::filesystem::path user_settings_folder();
// $XDG_DATA_HOME/tovrel, else ~/.local/share/tovrel: save data of games whose
// own folder cannot be written. Empty likewise.
std::filesystem::path user_data_folder();
// $XDG_STATE_HOME/tovrel, else ~/.local/state/tovrel: the debug logs of games
// whose own folder cannot be written. Empty likewise.
std::filesystem::path user_state_folder();

} // namespace tovrel
