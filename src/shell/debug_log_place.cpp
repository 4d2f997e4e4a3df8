/*
 * Moves the debug log to the per-user state folder when debug mode is on, no log folder is set and
 * the game folder is not writable.
 */
#include "shell/debug_log_place.h"

#include "shell/game_state_folder.h"
#include "vm/debug_log.h"

#include <unistd.h>

namespace tovrel {

void place_debug_log(Runtime& rt) {
    DebugSettings& d = rt.vm.debug.settings;
    std::filesystem::path folder = game_state_folder(rt);
    if (!d.debug_mode || !d.log_folder.empty() || folder.empty() ||
        access(rt.storage.game_folder.c_str(), W_OK) == 0) {
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return;
    }
    // Set before the append, so that this line already goes to the new folder.
    d.log_folder = folder;
    append_debug_log(rt.vm, "debug log: " + debug_log_path(rt.vm).string() +
                                " (the game folder cannot be written)");
}

} // namespace tovrel
