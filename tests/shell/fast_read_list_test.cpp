/*
 * Checks a list whose lines get their meaning from their position, first as text and then as a
 * file found in a folder.
 */
#include "shell/fast_read_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

TEST(FastReadList, CommentsBlanksAndLineRoles) {
    // Comment lines and empty lines take no position. Of those left, the first is the cache
    // folder, the second is skipped, the third is the editor command and the fourth is ignored.
    FastReadList list = parse_fast_read_list("; cache folder next\n"
                                             "  D:\\cache  ; on the fast disk\r\n"
                                             "\n"
                                             "unused // second line\n"
                                             "   // only a comment\n"
                                             "\teditor.exe %fn% \n"
                                             "never read\n");
    EXPECT_EQ(list.cache_folder, "D:\\cache");
    EXPECT_EQ(list.editor_command, "editor.exe %fn%");
}

TEST(FastReadList, ShortListsLeaveTheRestEmpty) {
    FastReadList list = parse_fast_read_list("only\n");
    EXPECT_EQ(list.cache_folder, "only");
    EXPECT_EQ(list.editor_command, "");
}

TEST(FastReadList, InfBeforeTxt) {
    TempDir dir;
    // Without either file the list is marked as not present.
    EXPECT_FALSE(read_fast_read_list(dir.path()).present);
    dir.write("fastread.txt", "from-txt\n");
    EXPECT_EQ(read_fast_read_list(dir.path()).cache_folder, "from-txt");
    // Both files exist from here on, and the .inf one must win.
    dir.write("fastread.inf", "from-inf\n");
    EXPECT_EQ(read_fast_read_list(dir.path()).cache_folder, "from-inf");
}

} // namespace
} // namespace tovrel::test
