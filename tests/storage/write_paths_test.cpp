/*
 * Checks that names and links cannot lead a write or a lookup out of the folder it is meant for.
 * SetUp builds a game folder with a link that stays inside, a link to an outside folder and a link
 * to an outside file holding "kept". A refusal shows as an empty result, and the last test reads
 * the outside file again to see that it is unchanged.
 */
#include "base/text_format.h"
#include "storage/write_paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {
namespace fs = std::filesystem;

class WritePathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(game);
        fs::create_directories(game / "sub");
        fs::create_directories(outside.path() / "elsewhere");
        fs::create_directory_symlink(outside.path() / "elsewhere", game / "out_link");
        fs::create_directory_symlink(game / "sub", game / "in_link");
        outside.write("secret", "kept");
        fs::create_symlink(outside.path() / "secret", game / "planted.txt");
    }
    TempDir base;
    TempDir outside;
    // Built from base, which therefore has to be declared before it.
    fs::path game = base.path() / "game";
};

TEST_F(WritePathsTest, NamesResolveBelowTheGameFolderOrNowhere) {
    struct Case {
        std::string name;
        std::string below; // empty: refused
    };
    // Both kinds of slash separate folders. "sub\..\out.txt" goes down and up again and ends as
    // out.txt, "sub\..\..\x.txt" climbs one step too far, and "sub\.." names the game folder
    // itself, so it is refused as well. A link that stays inside keeps its own name in the result.
    const Case cases[] = {
        {"out.txt", "out.txt"},
        {"sub\\out.txt", "sub/out.txt"},
        {"sub/./out.txt", "sub/out.txt"},
        {"sub\\..\\out.txt", "out.txt"},
        {"in_link\\out.txt", "in_link/out.txt"},
        {sjis_text("表\\x.txt"), "表/x.txt"}, // a trail byte that is "\"
        {"..\\..\\x.txt", ""},
        {"sub\\..\\..\\x.txt", ""},
        {"/tmp/x.txt", ""},
        {"\\x.txt", ""},
        {"C:\\x.txt", ""},
        {"C:x.txt", ""},
        {"", ""},
        {"sub\\..", ""},
        {"out_link\\x.txt", ""},
        {"planted.txt", ""},
    };
    for (const Case& c : cases) {
        std::optional<fs::path> got = path_for_writing(game, c.name);
        if (c.below.empty()) {
            EXPECT_FALSE(got) << c.name << " -> " << got.value_or("");
        } else {
            EXPECT_EQ(got.value_or(""), game / c.below) << c.name;
        }
    }
}

TEST_F(WritePathsTest, AFolderEntryNameNeverLeadsOutOfTheFolder) {
    base.write("beside.rct", "");
    base.write("game/sub/Pic.RCT", "");
    // The files named here exist, so simply joining folder and name would find them. They are
    // refused because an entry name must not contain a folder part.
    for (std::string name : {std::string("../beside.rct"), (base.path() / "beside.rct").string(),
                             std::string("."),
                             std::string(".."), std::string("sub/Pic.RCT"), std::string()}) {
        EXPECT_FALSE(find_in_folder(game, name, false)) << name;
        EXPECT_FALSE(find_in_folder(game, name, true)) << name;
    }
    EXPECT_EQ(find_in_folder(game / "sub", "pic.rct", false), game / "sub" / "Pic.RCT");
}

TEST_F(WritePathsTest, TemporaryFilesAndLogsNeverWriteThroughALink) {
    // The link stands where the temporary file is to go. create_temp_file puts a regular file in
    // its place, while open_log_for_append refuses a link and returns nothing.
    fs::create_symlink(outside.path() / "secret", game / "out.txt.part");
    FileHandle temp = create_temp_file(game / "out.txt.part", "w");
    ASSERT_TRUE(temp);
    std::fputs("new", temp.get());
    // Closing the file writes out its buffer, which must happen before the text is read back.
    temp.reset();
    EXPECT_FALSE(fs::is_symlink(game / "out.txt.part"));
    EXPECT_EQ(read_file(game / "out.txt.part"), "new");

    fs::create_symlink(outside.path() / "secret", game / "debugout.log");
    EXPECT_FALSE(open_log_for_append(game / "debugout.log"));
    FileHandle log = open_log_for_append(game / "sub" / "debugout.log");
    ASSERT_TRUE(log);
    std::fputs("line\n", log.get());
    log.reset();
    EXPECT_EQ(read_file(game / "sub" / "debugout.log"), "line\n");
    EXPECT_EQ(read_file(outside.path() / "secret"), "kept");
}

} // namespace
} // namespace tovrel::test
