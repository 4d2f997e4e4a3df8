// Saving and loading in the shipped program: the calls, the hooks into the
// settings, the menus and the dialogs, where save data lives, the load path of
// the main loop and the files written at exit.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void wire_persist(Runtime& rt);
// Once the env file and the cache folder are known: LOADSAVEDISABLE and the
// savedata folders (the game's own, else the per-user data folder).
void start_persist(Runtime& rt);

// The game's per-user data folder ($XDG_DATA_HOME/tovrel/REG_GLOBAL/REG_LOCAL),
// which holds its "savedata" when its own folder cannot be written; empty
// when there is no such folder. Not made here.
std::filesystem::path game_data_folder(const Runtime& rt);

// The scheduler returned 2: the save is read, the run state reset and the
// game put back; thread 0 then continues at its save point once the start
// event (with the load flag) has run.
void load_saved_game(Runtime& rt);

} // namespace tovrel
