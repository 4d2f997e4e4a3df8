// The folder of one game in the per-user state folder (StartOptions::state_root).
#pragma once

#include "shell/runtime.h"

#include <filesystem>

namespace tovrel {

// "NAME-HASH" from the game folder's path, so that two games of one name keep
// apart; empty when there is no state folder. Not made here.
std::filesystem::path game_state_folder(const Runtime& rt);

} // namespace tovrel
