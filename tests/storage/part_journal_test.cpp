/*
 * Checks the journal that lets a later run delete temporary .part files left behind by a killed
 * one. journal_add lists a path in memory and on disk before the file is written, journal_remove
 * takes it off once the file has its final name, and sweep_part_journal deletes what is still
 * listed. Adding and sweeping both hold paths against the allowed folders, because the journal on
 * disk may have been edited between runs.
 */
#include "storage/part_journal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {
namespace fs = std::filesystem;

class PartJournalTest : public ::testing::Test {
  protected:
    // The state folder is not created here: journal_add works without it, and the test that writes
    // a journal by hand makes it first. out_link gives paths that begin inside game but end
    // outside it.
    void SetUp() override {
        fs::create_directories(game / "sub");
        fs::create_directories(data);
        fs::create_directory_symlink(outside.path(), game / "out_link");
        journal.file = state / "open-parts";
        journal.folders = {game, data};
    }
    // A journal as the next run finds it: only what reached the disk.
    PartJournal next_run() const {
        // open is not copied, so the sweep can learn of leftover files from the journal file
        // alone.
        PartJournal next;
        next.file = journal.file;
        next.folders = journal.folders;
        return next;
    }
    // The three paths below are initialised from base, so it must stay declared before them.
    TempDir base;
    TempDir outside;
    fs::path game = base / "game";
    fs::path data = base / "data";
    fs::path state = base / "state";
    PartJournal journal;
};

TEST_F(PartJournalTest, AListedFileThatOutlivesItsRunIsRemovedAndNothingElse) {
    fs::path killed = game / "sub" / "notes.txt.part";
    fs::path finished = data / "done.txt.part";
    // Both paths are listed before their files exist, so a run killed while writing has already
    // left its trace.
    ASSERT_TRUE(journal_add(journal, killed));
    ASSERT_TRUE(journal_add(journal, finished));
    write_file(killed, "half");
    write_file(finished, "whole");
    // Has the suffix but was never listed; the sweep goes by the list and must not search for
    // .part files.
    write_file(game / "other.part", "the game's own");
    fs::rename(finished, data / "done.txt");
    journal_remove(journal, finished);
    EXPECT_EQ(journal.open, std::vector<fs::path>{killed});

    PartJournal next = next_run();
    JournalSweep sweep = sweep_part_journal(next);
    EXPECT_EQ(sweep.removed, std::vector<fs::path>{killed});
    EXPECT_TRUE(sweep.refused.empty());
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_EQ(read_file(game / "other.part"), "the game's own");
    EXPECT_EQ(read_file(data / "done.txt"), "whole");
    EXPECT_FALSE(fs::exists(journal.file)) << "cleared";
    EXPECT_TRUE(sweep_part_journal(next).removed.empty());
}

TEST_F(PartJournalTest, TheLastRemovalLeavesNoJournalAndARunWithoutOneListsNothing) {
    fs::path part = game / "a.txt.part";
    ASSERT_TRUE(journal_add(journal, part));
    EXPECT_TRUE(fs::exists(journal.file));
    journal_remove(journal, part);
    EXPECT_FALSE(fs::exists(journal.file));

    PartJournal none;
    none.folders = {game};
    EXPECT_FALSE(journal_add(none, part));
    EXPECT_TRUE(none.open.empty());
}

TEST_F(PartJournalTest, OnlyPartFilesInsideTheFoldersAreListed) {
    const fs::path refused[] = {
        outside / "x.txt.part",           // another folder
        game / ".." / "x.txt.part",       // climbs out
        game / "out_link" / "x.txt.part", // leaves through a link
        game / "x.txt",                   // not a temporary file
        game / ".part",                   // no name before the suffix
        game / "missing" / "x.txt.part",  // a folder that does not exist
    };
    for (const fs::path& part : refused) {
        EXPECT_FALSE(journal_add(journal, part)) << part;
    }
    // A refused path leaves neither an entry in memory nor a journal file behind.
    EXPECT_TRUE(journal.open.empty());
    EXPECT_FALSE(fs::exists(journal.file));
}

TEST_F(PartJournalTest, AnEditedJournalCannotRemoveFilesThatAreNotOurs) {
    fs::path inside = game / "mine.txt.part";
    write_file(inside, "half");
    write_file(outside / "victim.part", "kept");
    write_file(outside / "target", "kept");
    fs::create_symlink(outside / "target", game / "link.part");
    fs::create_directories(game / "folder.part");
    // The plain file inside is the one entry the sweep may delete. The others lead outside, are a
    // link or are a folder.
    const fs::path listed[] = {outside / "victim.part", game / "out_link" / "victim.part",
                               game / "link.part", game / "folder.part", inside};
    std::string text;
    for (const fs::path& p : listed) {
        text += p.string() + '\0';
    }
    // A path in the journal ends with a NUL byte, which appending a literal does not bring along,
    // so it is added separately.
    text += "relative.part";
    text += '\0';
    fs::create_directories(state);
    write_file(journal.file, text);

    JournalSweep sweep = sweep_part_journal(journal);
    EXPECT_EQ(sweep.removed, std::vector<fs::path>{inside});
    EXPECT_EQ(sweep.refused.size(), 4u);
    EXPECT_EQ(read_file(outside / "victim.part"), "kept");
    EXPECT_EQ(read_file(outside / "target"), "kept");
    EXPECT_TRUE(fs::is_symlink(game / "link.part"));
    EXPECT_TRUE(fs::is_directory(game / "folder.part"));
    EXPECT_FALSE(fs::exists(journal.file));
}

} // namespace
} // namespace tovrel::test
