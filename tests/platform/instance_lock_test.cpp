/*
 * Checks the lock that keeps a second instance of the same title from starting. The lock is tied
 * to a folder and a title and lasts as long as the object that holds it. The tests try it within
 * one process, across a fork and in a missing folder, then check how a title becomes a file name.
 */
#include "platform/headless/headless_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrel::test {
namespace {

class InstanceLockTest : public ::testing::Test {
  protected:
    // A folder for each test keeps its locks apart from those of other tests and of a running
    // game.
    TempDir dir;
};

// Two objects in the same process must exclude each other too. Locks owned by the process, such as
// those of fcntl(), would let the second one in.
TEST_F(InstanceLockTest, SecondInstanceOfATitleIsRefused) {
    HeadlessPlatform first(nullptr), second(nullptr), other(nullptr);
    for (HeadlessPlatform* p : {&first, &second, &other}) {
        p->lock_folder = dir.path();
    }
    EXPECT_EQ(first.lock_single_instance("ゲーム"), InstanceLockResult::Acquired);
    EXPECT_EQ(second.lock_single_instance("ゲーム"), InstanceLockResult::AlreadyRunning);
    EXPECT_EQ(other.lock_single_instance("別のゲーム"), InstanceLockResult::Acquired)
        << "another title starts normally";
}

TEST_F(InstanceLockTest, LockEndsWithItsHolder) {
    {
        HeadlessPlatform first(nullptr);
        first.lock_folder = dir.path();
        // The lock is given up by the destructor at the end of this block, with no explicit
        // unlock.
        ASSERT_EQ(first.lock_single_instance("Game"), InstanceLockResult::Acquired);
    }
    HeadlessPlatform again(nullptr);
    again.lock_folder = dir.path();
    EXPECT_EQ(again.lock_single_instance("Game"), InstanceLockResult::Acquired);
}

TEST_F(InstanceLockTest, AnotherProcessIsRefused) {
    HeadlessPlatform first(nullptr);
    first.lock_folder = dir.path();
    ASSERT_EQ(first.lock_single_instance("Game"), InstanceLockResult::Acquired);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status, since a failed expectation there would not reach
    // the parent. _exit() skips destructors, so the child does not delete the shared folder.
    if (child == 0) {
        InstanceLock lock;
        _exit(lock.acquire(dir.path(), "Game") == InstanceLockResult::AlreadyRunning ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The folder is not created on demand, and the result differs from AlreadyRunning.
TEST_F(InstanceLockTest, MissingFolderFails) {
    HeadlessPlatform p(nullptr);
    p.lock_folder = dir / "absent";
    EXPECT_EQ(p.lock_single_instance("Game"), InstanceLockResult::Failed);
}

// Slashes, percent signs and a leading dot are escaped, so a title cannot leave the lock folder:
// "../a/b%" keeps only its second dot.
TEST(InstanceLockName, OneFileNameForAnyTitle) {
    std::string uid = std::to_string(getuid());
    EXPECT_EQ(instance_lock_file_name("My Game"), "tovrel-" + uid + "-My Game.lock");
    EXPECT_EQ(instance_lock_file_name("../a/b%"), "tovrel-" + uid + "-%2E.%2Fa%2Fb%25.lock");
    // The name is shortened, yet a difference at character 301 must still change it.
    std::string long_title(300, 'x');
    std::string name = instance_lock_file_name(long_title);
    EXPECT_LT(name.size(), 200u);
    EXPECT_NE(name, instance_lock_file_name(long_title + "y")) << "long titles stay distinct";
}

} // namespace
} // namespace tovrel::test
