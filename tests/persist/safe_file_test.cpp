// The safe file layer: a failed write, sync or rename leaves the old file as
// it was and no temporary file; backups; damaged files moved aside.
#include "storage/safe_file.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// The real calls, except that the Nth call of one kind fails with err.
struct FailingOps {
    enum Kind { Write, Fsync, Rename } kind;
    int fail_at;
    int err;
    int calls = 0;

    // Each caller tests its kind first, so calls counts only calls of the chosen kind. Exactly one
    // call fails; those after it reach the real function again, which lets cleanup work.
    bool fails() { return ++calls == fail_at; }

    // The lambdas keep a pointer to this object, so it must stay in place and outlive the FileOps
    // it returns. The real table is captured by value and needs no such care.
    FileOps ops() {
        FileOps real = system_file_ops();
        FileOps o = real;
        o.write = [this, real](int fd, const void* b, size_t n) -> ssize_t {
            if (kind == Write && fails()) {
                errno = err;
                return -1;
            }
            // Short writes, so that a file takes several.
            return real.write(fd, b, std::min<size_t>(n, 4096));
        };
        o.fsync = [this, real](int fd) {
            if (kind == Fsync && fails()) {
                errno = err;
                return -1;
            }
            return real.fsync(fd);
        };
        o.rename = [this, real](const char* a, const char* b) {
            if (kind == Rename && fails()) {
                errno = err;
                return -1;
            }
            return real.rename(a, b);
        };
        return o;
    }
};

// Fails the first call of a kind, then the second, and so on, with a fresh save each time, until a
// save makes fewer than n such calls. The 20000 new bytes need at least five writes of up to 4096,
// so failures in the middle of the data are covered too.
TEST(SafeFile, AFailedWriteSyncOrRenameLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    fs::path path = dir / "tovrel_system.tss";
    std::string old_text(10000, 'o');
    std::vector<uint8_t> fresh(20000, 'n');
    for (auto kind : {FailingOps::Write, FailingOps::Fsync, FailingOps::Rename}) {
        for (int err : {EIO, ENOSPC}) {
            for (int n = 1;; ++n) {
                // Both files are put back to a known state, since the round before may have left
                // the new contents or a backup.
                write_file(path, old_text);
                fs::remove(backup_path_for(path));
                FailingOps failing{kind, n, err};
                FileOps ops = failing.ops();
                SafeWriteOptions options;
                options.keep_backup = true;
                options.ops = &ops;
                bool ok = write_file_safely(path, fresh, options);
                // Read at once, because the file checks below may change errno.
                int why = errno;
                if (failing.calls < n) {
                    // The Nth call was never made: the write went through.
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(read_file(path), std::string(fresh.begin(), fresh.end()));
                    EXPECT_EQ(read_file(backup_path_for(path)), old_text);
                    break;
                }
                // The backup has a temporary name of its own, so both names must be gone after a
                // failure.
                EXPECT_FALSE(fs::exists(temp_path_for(path))) << kind << " " << n;
                EXPECT_FALSE(fs::exists(temp_path_for(backup_path_for(path)))) << kind << " " << n;
                // A round that reports success in spite of the failed call passes through both
                // branches with only the temporary files checked.
                if (!ok && read_file(path) != old_text) {
                    // Only the folder's sync can fail once the new file is in place.
                    EXPECT_EQ(kind, FailingOps::Fsync) << n;
                    EXPECT_EQ(read_file(path), std::string(fresh.begin(), fresh.end()));
                } else if (!ok) {
                    // The caller must get the error of the failed call, not one left by the
                    // cleanup after it.
                    EXPECT_EQ(why, err);
                }
                // Ends the test if saves keep reaching the Nth call, which would otherwise loop
                // without end.
                ASSERT_LT(n, 50);
            }
        }
    }
}

// The first save has nothing to back up. After the third, the backup holds "two": each save
// replaces the backup with the contents just before it.
TEST(SafeFile, ReplacesAFileAndKeepsTheLastGoodOneAsBackup) {
    TempDir dir;
    fs::path path = dir / "f";
    SafeWriteOptions keep;
    keep.keep_backup = true;
    ASSERT_TRUE(write_file_safely(path, bytes_of("one"), keep));
    EXPECT_FALSE(fs::exists(backup_path_for(path)));
    ASSERT_TRUE(write_file_safely(path, bytes_of("two"), keep));
    ASSERT_TRUE(write_file_safely(path, bytes_of("three"), keep));
    EXPECT_EQ(read_file(path), "three");
    EXPECT_EQ(read_file(backup_path_for(path)), "two");
}

// The returned path is the new name. A number is added when the plain .corrupt name is taken, so
// "first" survives the second move.
TEST(SafeFile, ADamagedFileIsMovedAsideNeverOverAnEarlierOne) {
    TempDir dir;
    fs::path path = dir / "f";
    write_file(path, "first");
    ASSERT_EQ(move_aside_as_corrupt(path), dir / "f.corrupt");
    write_file(path, "second");
    ASSERT_EQ(move_aside_as_corrupt(path), dir / "f.corrupt1");
    EXPECT_EQ(read_file(dir / "f.corrupt"), "first");
    EXPECT_EQ(read_file(dir / "f.corrupt1"), "second");
    EXPECT_FALSE(fs::exists(path));
}

// The limit is inclusive: five bytes pass with a limit of 5 and give no value with 4. A missing
// file gives no value either, so the caller cannot tell the two apart by the result.
TEST(SafeFile, ReadingRefusesFilesLongerThanTheLimit) {
    TempDir dir;
    write_file(dir / "f", "12345");
    EXPECT_FALSE(read_whole_file(dir / "f", 4));
    EXPECT_EQ(read_whole_file(dir / "f", 5).value(), bytes_of("12345"));
    EXPECT_FALSE(read_whole_file(dir / "missing", 5));
}

} // namespace
} // namespace tovrel::test
