/*
 * Checks in which places a resource name is looked up and which of them wins. SetUp registers an
 * archive group and a folder group in the game folder and makes a separate temporary folder the
 * base folder. The tests then put files of the same name but other contents in these places, so
 * the text that read returns tells where it came from. Later tests cover the renewal of folder
 * listings, streams that share one archive, and the retry loop of Ffopen.
 */
#include "storage_fixture.h"

namespace tovrel::test {
namespace {

class ResolveTest : public StorageTest {
  protected:
    void SetUp() override {
        storage.base_folder = cache.path();
        pack("data", {{"bg.png", "archived bg"}, {"se.wav", "archived se"}});
        dir.write("voice/v001.ogg", "voice");
        dir.write("voice/extra.dat", "extra");
        // Registration takes a snapshot of the files, so the archive and the folder have to be
        // written before it.
        ASSERT_EQ(register_group(storage, "data", false), 1);
        ASSERT_EQ(register_group(storage, "voice", true), 0);
    }
    TempDir cache;
};

TEST_F(ResolveTest, LoosePictureInBaseFolderWinsOverGroups) {
    cache.write("BG.png", "loose bg");
    EXPECT_EQ(read("bg.png"), "loose bg");
    // An archive entry has time 0, so a time other than 0 shows that this query found the loose
    // file too.
    EXPECT_NE(resource_file_time(storage, "bg.png"), 0u);
}

TEST_F(ResolveTest, LooseSoundInBaseFolderOnlyWhenNoGroupHasIt) {
    cache.write("se.wav", "loose se");
    cache.write("new.wav", "loose new");
    EXPECT_EQ(read("se.wav"), "archived se");
    EXPECT_EQ(read("new.wav"), "loose new");
}

TEST_F(ResolveTest, NamesWithFoldersAreOnlyLooseFilesInTheBaseFolder) {
    cache.write("Sub/Pic.png", "in sub");
    dir.write("voice/sub/pic.png", "in group");
    // The folder is registered again to bring the new file into its index. Otherwise the lookup of
    // pic.png at the end would fail.
    ASSERT_EQ(register_group(storage, "voice", true), 0);
    EXPECT_EQ(read("sub\\pic.png"), "in sub");
    storage.base_folder.reset();
    EXPECT_FALSE(resource_exists(storage, "sub\\pic.png")) << "groups never see folder names";
    EXPECT_TRUE(resource_exists(storage, "pic.png"));
}

TEST_F(ResolveTest, NamesCannotLeaveTheBaseFolder) {
    dir.write("secret.png", "outside");
    // The game folder and the base folder lie side by side in the system's temporary folder, so
    // this name would reach the existing secret.png if ".." were followed. In the list below,
    // ".\bg.png" must not be cut down to bg.png, which the archive holds.
    std::string up = "..\\" + dir.path().filename().string() + "\\secret.png";
    for (const std::string& name :
         {up, std::string("\\etc\\passwd"), std::string("a\\\\b.png"), std::string(".\\bg.png"),
          std::string("C:\\x.png"), std::string("a/b.png")}) {
        EXPECT_FALSE(resource_exists(storage, name)) << name;
    }
}

TEST_F(ResolveTest, SizeQuerySkipsStreamingFoldersForOtherNames) {
    EXPECT_TRUE(resource_exists(storage, "extra.dat"));
    // The voice folder was registered with true. For such a group the size query gives 0 for
    // extra.dat, although the file exists, but the real 5 bytes for v001.ogg.
    EXPECT_EQ(resource_size(storage, "extra.dat"), 0u);
    EXPECT_EQ(resource_size(storage, "v001.ogg"), 5u);
    EXPECT_EQ(resource_size(storage, "bg.png"), 11u);
}

TEST_F(ResolveTest, TimeQueryIgnoresArchives) {
    EXPECT_EQ(resource_file_time(storage, "bg.png"), 0u);
    EXPECT_EQ(resource_file_time(storage, "missing.png"), 0u);
    uint64_t before = resource_file_time(storage, "v001.ogg");
    EXPECT_NE(before, 0u);
    shift_write_time(dir / "voice/v001.ogg", 10);
    // The times count in units of 100 ns, so 10 s make a difference of 100,000,000.
    EXPECT_EQ(resource_file_time(storage, "v001.ogg") - before, 10u * 10'000'000u);
}

TEST_F(ResolveTest, OpenedArchiveStreamStartsAtTheEntry) {
    FileHandle f = open_resource(storage, "se.wav", "rt");
    ASSERT_TRUE(f);
    char buf[11];
    ASSERT_EQ(std::fread(buf, 1, sizeof buf, f.get()), sizeof buf);
    EXPECT_EQ(std::string(buf, sizeof buf), "archived se");
}

TEST_F(ResolveTest, AFolderIsListedAgainOnAMissOnlyWhenItChanged) {
    // A folder last changed long ago: its listing is trusted.
    shift_write_time(cache.path(), -100);
    // This miss makes the lookup list the folder while the file is not there yet. Without it the
    // next read could find the file in a first listing and would prove nothing about renewal.
    EXPECT_EQ(read("first.png"), "<missing>");
    cache.write("first.png", "first");
    EXPECT_EQ(read("first.png"), "first") << "the file changed the folder's time";
    // A file slipped in with the folder's time put back is not seen: the
    // lookup keeps to its listing instead of reading the folder again.
    shift_write_time(cache.path(), -100);
    EXPECT_EQ(read("none.png"), "<missing>") << "listed again: the time changed";
    auto before = std::filesystem::last_write_time(cache.path());
    cache.write("second.png", "second");
    std::filesystem::last_write_time(cache.path(), before);
    EXPECT_EQ(read("second.png"), "<missing>");
}

TEST_F(ResolveTest, StreamsOfOneArchiveKeepTheirOwnPlaceAndOutliveItsFile) {
    FileHandle bg = open_resource(storage, "bg.png", "rb");
    FileHandle se = open_resource(storage, "se.wav", "rb");
    ASSERT_TRUE(bg && se);
    char a[8] = {};
    char b[8] = {};
    ASSERT_EQ(std::fread(a, 1, 4, bg.get()), 4u);
    ASSERT_EQ(std::fread(b, 1, 4, se.get()), 4u);
    // The read from se in between would have moved a position shared by both streams. Getting
    // "ived" after "arch" shows that bg kept its own.
    ASSERT_EQ(std::fread(a + 4, 1, 4, bg.get()), 4u);
    EXPECT_EQ(std::string(a, 8), "archived");
    EXPECT_EQ(std::string(b, 4), "arch");
    // Four bytes of "archived se" are read, so 5 more lead to offset 9, the "s". After fgetc the
    // offset is 10, and 3 back from there is 7, the "d".
    EXPECT_EQ(std::fseek(se.get(), 5, SEEK_CUR), 0);
    EXPECT_EQ(std::fgetc(se.get()), 's');
    // Positions are the archive's, as when the stream was the archive itself.
    long at = std::ftell(se.get());
    EXPECT_EQ(std::fseek(se.get(), at - 3, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(se.get()), 'd');
    // The group reads the archive it opened at registration.
    std::filesystem::remove(dir / "data.arc");
    EXPECT_EQ(read("se.wav"), "archived se");
}

TEST_F(ResolveTest, FfopenRetriesUntilTheFileAppears) {
    int handoffs = 0;
    // The first try fails and brings up box 1, the retry fails and brings up box 2. The hook
    // writes the file at that second box, so the next retry opens it and no third box appears.
    boxes.before_screen_handoff = [&] {
        if (++handoffs == 2) {
            cache.write("late.png", "late");
        }
    };
    platform.queue_answer(BoxAnswer::Retry);
    platform.queue_answer(BoxAnswer::Retry);
    FileHandle f = Ffopen(storage, "late.png", "rb");
    ASSERT_TRUE(f);
    ASSERT_EQ(platform.boxes().size(), 2u);
    EXPECT_EQ(platform.boxes()[0].kind, BoxKind::ErrorRetry);
    EXPECT_EQ(platform.boxes()[0].text, "Ffopen : ファイル[late.png]の読み込みで失敗しました");
    EXPECT_EQ(platform.clipboard(), platform.boxes()[1].text);
}

using ResolveDeathTest = ResolveTest;

TEST_F(ResolveDeathTest, FfopenCancelEndsTheProgram) {
    HeadlessPlatform logging(stderr);
    MessageBoxes b(logging);
    // The pattern below wants this line after the box text, which shows that the handler still
    // runs when the user's Cancel ends the program.
    b.emergency_exit = [] { std::fputs("emergency exit\n", stderr); };
    Storage s(b, dir.path());
    EXPECT_EXIT(Ffopen(s, "none.png", "rb"), ::testing::ExitedWithCode(255),
                "box retry .*ファイル\\[none.png\\].*\nemergency exit");
}

} // namespace
} // namespace tovrel::test
