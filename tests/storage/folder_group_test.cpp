/*
 * Checks how register_group turns a folder into an index of resource names and how lookups use
 * that index. The tests lay out files, register the group and look at the return value (0 for a
 * folder, 1 for an archive, -1 for nothing registered), the index entries and the text that read
 * finds. The index is a snapshot: files added later are found after another register_group call.
 * Two files of one name raise a message box, whose answer decides whether the program goes on.
 */
#include "base/cp932.h"
#include "storage_fixture.h"

#include <atomic>
#include <thread>

namespace tovrel::test {
namespace {

class FolderGroupTest : public StorageTest {
  protected:
    // Returns the names in index order without sorting them, so the comparisons in the tests also
    // fix that order. A group number that was not registered makes at() throw.
    std::vector<std::string> indexed_names(size_t group = 0) {
        std::vector<std::string> names;
        for (const FolderEntry& e : storage.groups.at(group)->index.entries) {
            names.push_back(e.host_name);
        }
        return names;
    }
};

TEST_F(FolderGroupTest, ScanSelectsResourcesOnly) {
    dir.write("data/title.png", "p");
    dir.write("data/bgm/theme.ogg", "o");
    dir.write("data/notes.TXT", "skip");
    dir.write("data/tool.exe", "skip");
    dir.write("data/run.bat", "skip");
    dir.write("data/source.tvs", "skip");
    dir.write("data/noext", "n");
    dir.write("data/.hidden.png", "skip");
    dir.write("data/.git/x.png", "skip");
    dir.write("data/DebugInfo/x.png", "skip");
    dir.write("data/mdb/x.png", "skip");
    dir.write("data/old_backup/x.png", "skip");
    dir.write("data/odd./x.png", "skip");
    dir.write("data/sub/deeper/voice.wav", "w");
    ASSERT_EQ(register_group(storage, "data", false), 0);
    EXPECT_EQ(storage.groups[0]->kind, GroupKind::Folder);
    // The order follows the names at the top level, with files and folders mixed: bgm, noext, sub,
    // title.png.
    EXPECT_EQ(indexed_names(),
              (std::vector<std::string>{"theme.ogg", "noext", "voice.wav", "title.png"}));
    EXPECT_EQ(read("VOICE.WAV"), "w");
    // A file of this name lies in each of the five excluded folders, so letting a single one
    // through would make the lookup succeed.
    EXPECT_FALSE(resource_exists(storage, "x.png"));
    EXPECT_FALSE(resource_exists(storage, "notes.txt"));
}

TEST_F(FolderGroupTest, FolderOfSkippedFilesIsNotRegistered) {
    dir.write("data/readme.txt", "t");
    dir.write("data/setup.exe", "e");
    EXPECT_EQ(register_group(storage, "data", false), -1);
    EXPECT_TRUE(storage.groups.empty());
}

TEST_F(FolderGroupTest, ArchiveIsPreferredOverFolder) {
    dir.write("data/a.png", "folder");
    pack("data", {{"a.png", "archive"}});
    EXPECT_EQ(register_group(storage, "data", false), 1);
    EXPECT_EQ(read("a.png"), "archive");
}

TEST_F(FolderGroupTest, DuplicateNamesAskAndTheFirstStays) {
    dir.write("data/a/Same.png", "first");
    dir.write("data/b/same.PNG", "second");
    // The answer has to be queued before the scan, because the box comes up while register_group
    // runs. Retry lets the scan go on, where Cancel would end the program.
    platform.queue_answer(BoxAnswer::Retry);
    ASSERT_EQ(register_group(storage, "data", false), 0);
    ASSERT_EQ(platform.boxes().size(), 1u);
    const auto& box = platform.boxes()[0];
    EXPECT_EQ(box.kind, BoxKind::ErrorRetry);
    std::string a = (dir / "data/a/").string();
    std::string b = (dir / "data/b/").string();
    EXPECT_EQ(box.text, "ファイル[ same.PNG ]が[ " + a + " ]と[ " + b + " ]に存在します");
    EXPECT_EQ(indexed_names().size(), 2u) << "both are indexed";
    // The names differ in case alone and so collide. Both entries stay in the index, and the
    // lookup gives the one from data/a, which the box also names first.
    EXPECT_EQ(read("same.png"), "first");
}

TEST_F(FolderGroupTest, RegisteringAgainRescansAndPumpRunsPerFile) {
    dir.write("data/a.png", "a");
    int pumps = 0;
    storage.pump = [&] { ++pumps; };
    ASSERT_EQ(register_group(storage, "data", false), 0);
    EXPECT_EQ(pumps, 1);
    dir.write("data/b.png", "b");
    EXPECT_FALSE(resource_exists(storage, "b.png")) << "new files wait for a rescan";
    ASSERT_EQ(register_group(storage, "data", false), 0);
    // One call for a.png in the first scan and two for a.png and b.png in the second make 3.
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(storage.groups.size(), 1u);
    EXPECT_TRUE(resource_exists(storage, "b.png"));
}

TEST_F(FolderGroupTest, HostNamesAreMatchedAsShiftJisWithoutCase) {
    // A UTF-8 name on disk, a raw Shift-JIS name on disk and a name in capitals.
    dir.write("data/タイトル.png", "utf8");
    // The second byte, 0x5C, is also the ASCII backslash, so the name can be found only if the two
    // bytes are taken as one character and not split as a path.
    write_file(dir / "data" / "\x83\x5C.bmp", "raw"); // "ソ.bmp", not valid UTF-8
    dir.write("data/Title.PNG", "caps");
    // The reads below would fail if this folder were taken in place of the one spelled exactly as
    // asked.
    dir.write("Data/ignored.png", "other folder of another case");
    ASSERT_EQ(register_group(storage, "data", false), 0);
    EXPECT_EQ(read(*utf8_to_cp932("タイトル.PNG")), "utf8");
    EXPECT_EQ(read("\x83\x5C.BMP"), "raw");
    EXPECT_EQ(read("title.png"), "caps");
}

TEST_F(FolderGroupTest, GroupFolderIsFoundWithoutRegardToCase) {
    dir.write("Scenario/start.tvo", "s");
    EXPECT_EQ(register_group(storage, "scenario", false), 0);
    EXPECT_EQ(read("start.tvo"), "s");
}

TEST_F(FolderGroupTest, LinkedSubfoldersAreScannedOnce) {
    TempDir outside;
    outside.write("bgm/theme.ogg", "o");
    dir.write("data/a.png", "a");
    std::filesystem::create_directory_symlink(outside / "bgm", dir / "data/music");
    // The first link leads out of the game folder and is followed. This one leads back to the
    // folder being scanned, so following it would list a.png again or never come to an end.
    std::filesystem::create_directory_symlink(dir / "data", dir / "data/loop");
    ASSERT_EQ(register_group(storage, "data", false), 0);
    EXPECT_EQ(indexed_names(), (std::vector<std::string>{"a.png", "theme.ogg"}));
}

TEST_F(FolderGroupTest, ResourcesStayReachableFromAnotherThreadDuringRescans) {
    dir.write("data/a.png", "a");
    ASSERT_EQ(register_group(storage, "data", false), 0);
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    // The reader opens the file over and over while the main thread rescans. Both variables are
    // atomic because the two threads share them, and done must be set before join, or the loop
    // would not end.
    std::thread reader([&] {
        while (!done) {
            if (!open_resource(storage, "a.png", "rb")) {
                ++misses;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        register_group(storage, "data", false);
    }
    done = true;
    reader.join();
    EXPECT_EQ(misses, 0) << "a rescan replaces the index in one step";
}

using FolderGroupDeathTest = FolderGroupTest;

TEST_F(FolderGroupDeathTest, CancelOnADuplicateEndsTheProgram) {
    dir.write("data/a/x.png", "1");
    dir.write("data/b/x.png", "2");
    // The box text has to reach stderr, where EXPECT_EXIT looks for it, so the test builds its own
    // platform, boxes and storage. No answer is queued, and the unanswered box ends the program.
    HeadlessPlatform logging(stderr);
    MessageBoxes b(logging);
    Storage s(b, dir.path());
    EXPECT_EXIT(register_group(s, "data", false), ::testing::ExitedWithCode(255),
                "box retry .*x.png");
}

TEST(GroupFamily, HighestNumberFirst) {
    auto names = group_family("voice");
    // voice12 down to voice1 are twelve names and the bare name is the thirteenth, which puts
    // voice1 at index 11.
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names.front(), "voice12");
    EXPECT_EQ(names[11], "voice1");
    EXPECT_EQ(names.back(), "voice");
}

} // namespace
} // namespace tovrel::test
