/*
 * Sends the debug log to a per-game folder under the state root when debug mode is on, no log
 * folder is set and the game folder cannot be written.
 */
#include "shell/debug_log_place.h"

#include "storage/name_hash.h"
#include "vm/debug_log.h"

#include <cstdio>
#include <unistd.h>

namespace tovrel {

void place_debug_log(Runtime& rt) {
    DebugSettings& d = rt.vm.debug.settings;
    const std::filesystem::path& game = rt.storage.game_folder;
    if (!d.debug_mode || !d.log_folder.empty() || rt.options.state_root.empty() ||
        access(game.c_str(), W_OK) == 0) {
        return;
    }
    char hash[16];
    // Hashing the whole path keeps games apart whose folders have the same name.
    std::snprintf(hash, sizeof hash, "-%08x", name_hash(game.string()));
    std::filesystem::path folder = rt.options.state_root / (game.filename().string() + hash);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return;
    }
    // Set only once the folder exists; on failure the setting stays empty.
    d.log_folder = folder;
    append_debug_log(rt.vm, "debug log: " + debug_log_path(rt.vm).string() +
                                " (the game folder cannot be written)");
}

} // namespace tovrel
