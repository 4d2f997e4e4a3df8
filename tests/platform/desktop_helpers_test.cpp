/*
 * Checks how a path is turned into a file URI and how a helper program is run with a time limit.
 */
#include "platform/desktop_wallpaper.h"
#include "platform/program_wait.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

// Escaping works on UTF-8 bytes, so 壁 becomes the three escapes %E5%A3%81, while slashes stay as
// separators.
TEST(DesktopHelpers, FileUrisEscapeEverythingButUnreservedBytes) {
    EXPECT_EQ(file_uri("/home/a b/壁紙#1.png"), "file:///home/a%20b/%E5%A3%81%E7%B4%99%231.png");
    EXPECT_EQ(file_uri("/x/it's;$(rm).bmp"), "file:///x/it%27s%3B%24%28rm%29.bmp");
}

// A result of -1 covers an empty command, a program that cannot be found and one that ran out of
// time.
TEST(DesktopHelpers, AProgramRunsToItsEndAndGivesItsStatus) {
    EXPECT_EQ(run_program_and_wait({"true"}, 5000), 0);
    EXPECT_EQ(run_program_and_wait({"false"}, 5000), 1);
    EXPECT_EQ(run_program_and_wait({"no-such-program-of-tovrel"}, 5000), -1);
    EXPECT_EQ(run_program_and_wait({"sleep", "10"}, 50), -1) << "killed after the timeout";
    EXPECT_EQ(run_program_and_wait({}, 50), -1);
}

} // namespace
} // namespace tovrel
