// The game's help file (env HELP_FILE) opened with the desktop's viewer.
#pragma once

#include "shell/runtime.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tovrel {

// What HELP_FILE may open: an http or https address as it stands, or a document
// (.htm, .html, .txt, .pdf) inside the game folder. Nothing for "none" or
// anything else, since the game folder must not choose what the desktop runs.
std::optional<std::string> help_target(const std::filesystem::path& game_folder,
                                       std::string_view help_file_sjis);

void open_help_file(Runtime& rt);

} // namespace tovrel
