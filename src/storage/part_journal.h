// The ".part" files the runtime has open for writing, listed in a small file
// outside the game, so that the next start removes what a killed run left
// without listing any folder and without touching a game's own file that
// happens to end in ".part".
#pragma once

#include <filesystem>
#include <vector>

namespace tovrel {

struct PartJournal {
    // The journal file; empty: nothing is listed.
    std::filesystem::path file;
    // The only folders whose files it may list and remove (the game's folder,
    // its data folder).
    std::vector<std::filesystem::path> folders;
    // The listed files, absolute, in the order they were opened.
    std::vector<std::filesystem::path> open;
};

// Whether part is a ".part" file below one of the journal's folders, links in
// its folders resolved.
bool journal_may_list(const PartJournal& journal, const std::filesystem::path& part);

// Lists part, on disk (synced) before it returns, so that the file can be
// created after. False when it is not listed: no journal, a path outside the
// folders, or a failed write.
bool journal_add(PartJournal& journal, const std::filesystem::path& part);

// Takes part off the list once it was renamed into place or discarded.
void journal_remove(PartJournal& journal, const std::filesystem::path& part);

struct JournalSweep {
    std::vector<std::filesystem::path> removed;
    std::vector<std::filesystem::path> refused; // listed, but not one of ours
};

// Removes every listed file that still exists and may be listed (checked
// again: the file on disk is outside input) and clears the journal. Only while
// the game's single-instance lock is held, before anything is written.
JournalSweep sweep_part_journal(PartJournal& journal);

} // namespace tovrel
