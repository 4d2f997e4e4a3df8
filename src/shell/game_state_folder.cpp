/*
 * Builds the path of a game's own state folder without touching the disk.
 */
#include "shell/game_state_folder.h"

#include "storage/name_hash.h"

#include <cstdio>

namespace tovrel {

std::filesystem::path game_state_folder(const Runtime& rt) {
    if (rt.options.state_root.empty()) {
        return {};
    }
    const std::filesystem::path& game = rt.storage.game_folder;
    char hash[16];
    // The dash, eight hex digits and the terminator take 10 of the 16 bytes.
    std::snprintf(hash, sizeof hash, "-%08x", name_hash(game.string()));
    return rt.options.state_root / (game.filename().string() + hash);
}

} // namespace tovrel
