// The ".part" files of text files that a killed run was writing, found
// through the journal in the game's state folder (storage/part_journal.h).
#pragma once

#include "shell/runtime.h"

namespace tovrel {

// Where the journal lives: "open-parts" in the game's state folder.
inline constexpr const char* kPartJournalName = "open-parts";

// Points the text-file writers at the journal, which may list files in the
// game folder and the game's data folder, and removes what the last run left
// (each removal and each refused line in the log). Once the single-instance
// lock is held.
void remove_leftover_parts(Runtime& rt);

} // namespace tovrel
