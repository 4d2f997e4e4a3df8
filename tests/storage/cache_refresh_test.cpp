/*
 * Runs refresh_cached_archive with a game folder as the source and a second temporary folder as
 * the place for copies, and checks when an archive is copied, left alone or deleted. A test
 * changes the source, its write time or the copy, calls the refresh, and reads the outcome from
 * the recorded message boxes and the files on disk. The list of boxes grows over a test, so a size
 * that stays the same means that the call in between reported nothing.
 */
#include "storage_fixture.h"

namespace tovrel::test {
namespace {

class CacheRefreshTest : public StorageTest {
  protected:
    void SetUp() override { storage.base_folder = cache.path(); }
    std::filesystem::path copy() const { return cache / "data.arc"; }
    TempDir cache;
};

TEST_F(CacheRefreshTest, CopiesNewThenUpdatedArchivesOnly) {
    auto source = pack("data", {{"a.png", "v1"}});
    refresh_cached_archive(storage, "data");
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"[data]が新規に作成されました。キャッシュします"});
    EXPECT_EQ(read_file(copy()), read_file(source));
    EXPECT_EQ(platform.boxes()[0].kind, BoxKind::Information);

    refresh_cached_archive(storage, "data");
    EXPECT_EQ(platform.boxes().size(), 1u) << "an up-to-date copy is left alone";

    pack("data", {{"a.png", "v2"}});
    // The second pack can follow the first so closely that their times hardly differ, so the
    // source is moved 5 s ahead to be clearly newer than the copy.
    shift_write_time(source, 5);
    refresh_cached_archive(storage, "data");
    ASSERT_EQ(platform.boxes().size(), 2u);
    EXPECT_EQ(platform.boxes()[1].text, "[data]が更新されました。キャッシュします");
    EXPECT_EQ(read_file(copy()), read_file(source));

    ASSERT_EQ(register_group(storage, "data", false), 1);
    EXPECT_EQ(storage.groups[0]->path, copy()) << "the cached copy is the one used";
    EXPECT_EQ(read("a.png"), "v2");
}

TEST_F(CacheRefreshTest, CopiesOnlyWhenTheSourceIsNewerByMoreThanAQuarterMillisecond) {
    auto source = pack("data", {{"a.png", "x"}});
    refresh_cached_archive(storage, "data");
    auto base = std::filesystem::last_write_time(copy());
    std::filesystem::last_write_time(source, base + std::chrono::microseconds(200));
    refresh_cached_archive(storage, "data");
    EXPECT_EQ(platform.boxes().size(), 1u) << "0.2 ms newer is not newer";
    std::filesystem::last_write_time(source, base + std::chrono::microseconds(300));
    refresh_cached_archive(storage, "data");
    EXPECT_EQ(platform.boxes().size(), 2u);
    EXPECT_EQ(std::filesystem::last_write_time(copy()), base + std::chrono::microseconds(300))
        << "the copy carries the source's time";
}

TEST_F(CacheRefreshTest, DiscardFlagRemovesTheCopyFirst) {
    pack("data", {{"a.png", "x"}});
    refresh_cached_archive(storage, "data");
    storage.discard_cache = true;
    refresh_cached_archive(storage, "data");
    ASSERT_EQ(platform.boxes().size(), 2u);
    // The source did not change, so a second "newly created" text, not an "updated" one, shows
    // that the copy was gone before the times were compared.
    EXPECT_EQ(platform.boxes()[1].text, "[data]が新規に作成されました。キャッシュします");
}

TEST_F(CacheRefreshTest, MissingSourceDeletesTheCopyAfterTwentyOneTries) {
    cache.write("data.arc", "stale");
    refresh_cached_archive(storage, "data");
    EXPECT_EQ(box_texts(), std::vector<std::string>{
                               "[data]のオリジナルファイルが開けません。キャッシュを消去します"});
    EXPECT_FALSE(std::filesystem::exists(copy()));
    // The clock of the headless platform starts at 0, and 21 tries have 20 gaps between them, so
    // it ends at 100.
    EXPECT_EQ(platform.now_ms(), 20u * 5u) << "twenty pauses of 5 ms between the tries";
}

TEST_F(CacheRefreshTest, NothingHappensWithoutSourceAndCopyOrWithoutCacheFolder) {
    refresh_cached_archive(storage, "data");
    storage.base_folder.reset();
    pack("data", {{"a.png", "x"}});
    // The first call had a base folder but no archive, this one has an archive but no base folder.
    // The clock still at 0 shows that neither call went into the waiting tries.
    refresh_cached_archive(storage, "data");
    EXPECT_TRUE(platform.boxes().empty());
    EXPECT_EQ(platform.now_ms(), 0u);
}

} // namespace
} // namespace tovrel::test
