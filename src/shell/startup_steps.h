// The steps of start-up that decide something, one function each, in the
// order run_game takes them.
#pragma once

#include "platform/instance_lock.h"
#include "shell/runtime.h"

#include <cstdint>
#include <string_view>

namespace tovrel {

// The run mode after one update or fastdata registration result (2 stands
// for product mode): only 0, 2 and -2 change it.
int32_t next_run_mode(int32_t mode, int value);

// Registers the update and fastdata groups of each folder in turn until one
// holds the env file, deciding the run mode on the way. False when none does.
bool find_game_folder(Runtime& rt);

// What the log says when the fast-read list names a cache folder outside the
// game folder of a game whose tools are not allowed, before the name.
inline constexpr std::string_view kForeignCacheLog =
    "cache folder not used (outside the game folder; see --allow-tools): ";

// The env file, the settings store and the debug mode's cache folder.
void read_game_settings(Runtime& rt);

// One running instance per window title.
InstanceLockResult take_instance_lock(Runtime& rt);

// The question about the previous run (debug mode) and the flag set for this one.
void check_abnormal_end(Runtime& rt);

// scenario, data, slowdata, stream and voice, refreshing cached archives first.
void register_game_groups(Runtime& rt);

// The window and debug values of the settings store, with their clamps.
void read_window_settings(Runtime& rt);

// Half the available memory for pictures; avail_bytes < 0: the system could
// not tell, taken as 1 MiB.
void set_picture_budget(Runtime& rt, int64_t avail_bytes);

// The physical memory free now, -1 when unknown.
int64_t available_physical_memory();

} // namespace tovrel
