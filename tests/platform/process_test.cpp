/*
 * Starts real programs such as touch, sh and true in temporary folders and checks what becomes of
 * them. spawn_detached tells only whether the start worked, so its tests wait for a file the
 * program makes; spawn_child gives a process id, which child_ended polls until the exit status is
 * known.
 */
#include "platform/process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tovrel {
namespace {

// The program runs alongside the test, so its file may come late. Looks every 2 ms and gives up
// after 10 seconds.
bool appears(const std::filesystem::path& p) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(p)) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SpawnDetached, StartsInTheFolderWithArgumentsAsGiven) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "work dir");
    // One argument holding blanks, quotes and shell characters reaches the
    // program unchanged: no shell splits or expands it.
    const std::string kName = "a b;'c' \"d\" $HOME `x`";
    ASSERT_TRUE(spawn_detached({"touch", kName}, (dir.path() / "work dir").string()));
    EXPECT_TRUE(appears(dir.path() / "work dir" / kName));
}

TEST(SpawnDetached, ReportsWhatCannotStart) {
    test::TempDir dir;
    EXPECT_FALSE(spawn_detached({}, {}));
    EXPECT_FALSE(spawn_detached({"tovrel-no-such-program-here"}, {}));
    EXPECT_FALSE(spawn_detached({"true"}, (dir.path() / "missing").string()));
    EXPECT_TRUE(spawn_detached({"true"}, {}));
}

TEST(SpawnDetached, TheProgramGetsOnlyTheStandardDescriptors) {
    test::TempDir dir;
    int inherited = open("/dev/null", O_RDONLY); // not closed on exec
    ASSERT_GE(inherited, 3);
    // The shell lists its own descriptors ($$ is its process id), with output already sent to the
    // file. Renaming only after ls has ended means that a file called "fds" is always complete.
    bool started = spawn_detached({"sh", "-c", "exec > fds.part; ls /proc/$$/fd; mv fds.part fds"},
                                  dir.path().string());
    close(inherited);
    ASSERT_TRUE(started);
    ASSERT_TRUE(appears(dir.path() / "fds"));
    std::ifstream in(dir.path() / "fds");
    std::stringstream listed;
    listed << in.rdbuf();
    EXPECT_EQ(listed.str(), "0\n1\n2\n");
}

// A watched child is reaped with its exit status once it has ended.
TEST(SpawnChild, ItsEndGivesItsExitStatus) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> argv;
        int status;
    };
    // A process killed by a signal has no exit status of its own and is reported as -1.
    for (const Case& c : {Case{{"true"}, 0}, Case{{"sh", "-c", "exit 3"}, 3},
                          Case{{"sh", "-c", "kill -9 $$"}, -1}}) {
        pid_t pid = spawn_child(c.argv, dir.path().string());
        ASSERT_GT(pid, 0) << c.argv.back();
        // No case expects 100, so a child that does not end in time fails the comparison.
        int status = 100;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!child_ended(pid, status) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(status, c.status) << c.argv.back();
    }
    EXPECT_EQ(spawn_child({}, {}), -1);
    EXPECT_EQ(spawn_child({"tovrel-no-such-program-here"}, {}), -1);
    EXPECT_EQ(spawn_child({"true"}, (dir.path() / "missing").string()), -1);
}

} // namespace
} // namespace tovrel
