/*
 * Checks that packed archives are registered, searched and read, and that damaged ones are told
 * apart by their error. Tests pack small archives into a temporary folder, then either register
 * them as a group and look resources up by name, or pass the file straight to read_archive_table.
 * Lookups go through the groups in the order of registration, so that order decides which copy of
 * a name is found. The last test covers the path where a damaged archive ends the program.
 */
#include "base/le.h"
#include "storage_fixture.h"

#include <functional>

namespace tovrel::test {
namespace {

class ArchiveTest : public StorageTest {};

TEST_F(ArchiveTest, BothVersionsFindEveryEntryWithoutRegardToCase) {
    for (int version : {1, 2}) {
        // A storage of its own for each version, so the group of the first round cannot answer for
        // the second.
        Storage s(boxes, dir.path());
        std::string group = "v" + std::to_string(version);
        pack(group, {{"start.tvo", "script"}, {"title.png", "picture!"}, {"empty.bin", ""}},
             version);
        // 1 tells that the group came from an archive.
        ASSERT_EQ(register_group(s, group, false), 1);
        ASSERT_EQ(s.groups.size(), 1u);
        EXPECT_EQ(s.groups[0]->table.version, version);
        EXPECT_EQ(resource_size(s, "TITLE.PNG"), 8u);
        EXPECT_EQ(resource_size(s, "Start.Tvo"), 6u);
        EXPECT_TRUE(resource_exists(s, "empty.bin"));
        // An entry of no bytes exists all the same; size 0 alone does not mean that a resource is
        // missing.
        EXPECT_EQ(resource_size(s, "empty.bin"), 0u);
        EXPECT_FALSE(resource_exists(s, "missing.png"));
        EXPECT_EQ(resource_file_time(s, "title.png"), 0u) << "archived resources have no time";

        FileHandle f = open_resource(s, "title.png", "rb");
        ASSERT_TRUE(f);
        char buf[8];
        ASSERT_EQ(std::fread(buf, 1, 8, f.get()), 8u);
        EXPECT_EQ(std::string(buf, 8), "picture!");
    }
}

TEST_F(ArchiveTest, EarlierRegisteredGroupWins) {
    // Both archives hold bg.png. The one registered first supplies it, while fg.png is still found
    // in the second.
    pack("data1", {{"bg.png", "patched"}});
    pack("data", {{"bg.png", "original"}, {"fg.png", "fg"}});
    EXPECT_EQ(register_group(storage, "data1", false), 1);
    EXPECT_EQ(register_group(storage, "data", false), 1);
    EXPECT_EQ(read("bg.png"), "patched");
    EXPECT_EQ(read("fg.png"), "fg");
}

TEST_F(ArchiveTest, SecondRegistrationKeepsTheTable) {
    auto path = pack("data", {{"a.png", "A"}});
    ASSERT_EQ(register_group(storage, "data", false), 1);
    // With the file gone, the next registration can succeed only from the table already in memory.
    // It also uses another case, so group names are matched without regard to case.
    std::filesystem::remove(path);
    EXPECT_EQ(register_group(storage, "DATA", false), 1) << "not read again";
    EXPECT_EQ(storage.groups.size(), 1u);
    EXPECT_TRUE(resource_exists(storage, "a.png"));

    group_release(storage, "data");
    EXPECT_FALSE(resource_exists(storage, "a.png"));
    // Release dropped the table, so this call has to go to the file again and finds none.
    EXPECT_EQ(register_group(storage, "data", false), -1) << "released and gone";
    EXPECT_EQ(storage.groups.size(), 1u) << "the record stays";
}

TEST_F(ArchiveTest, MissingGroupIsNotAnError) {
    EXPECT_EQ(register_group(storage, "voice3", true), -1);
    EXPECT_TRUE(storage.groups.empty());
    EXPECT_TRUE(platform.boxes().empty());
}

TEST_F(ArchiveTest, BaseFolderArchiveComesFirst) {
    TempDir cache;
    storage.base_folder = cache.path();
    pack("data", {{"a.png", "game"}});
    // The same group name in both folders, with different content to show which archive was
    // opened.
    pack("data", {{"a.png", "cache"}}, 2, cache.path());
    ASSERT_EQ(register_group(storage, "data", false), 1);
    EXPECT_EQ(read("a.png"), "cache");
}

// Damage to a good archive and the error it must give.
struct Damage {
    const char* label;
    int version;
    // Changes the bytes of a good archive in place.
    std::function<void(std::string&)> damage;
    ArchiveError expected;
};

// Overwrites four bytes in little-endian order; at + 4 must not pass the end of the string.
void set_u32(std::string& s, size_t at, uint32_t v) {
    store_u32le(reinterpret_cast<uint8_t*>(s.data() + at), v);
}

// The offsets follow the layout: a 16-byte signature, the entry count at 16 and the table from 28.
// Version 1 entries take 8 bytes with the data offset at + 4, and a terminator follows the last,
// so with three entries its offset is at 28 + 3 * 8 + 4 = 56. Version 2 entries hold a size at +
// 8. The count of 2^32-1 and the size near 2^32 also catch sums done in 32 bits: 0xFFFFFFFF + 1
// would wrap to 0.
const Damage kDamage[] = {
    {"v1 intact", 1, [](std::string&) {}, ArchiveError::None},
    {"v2 intact", 2, [](std::string&) {}, ArchiveError::None},
    {"signature byte", 2, [](std::string& s) { s[3] ^= 1; }, ArchiveError::BadSignature},
    {"signature terminator", 1, [](std::string& s) { s[15] = '!'; }, ArchiveError::BadSignature},
    {"unknown version", 2, [](std::string& s) { s[10] = '3'; }, ArchiveError::BadSignature},
    {"short header", 2, [](std::string& s) { s.resize(27); }, ArchiveError::ShortHeader},
    {"empty file", 1, [](std::string& s) { s.clear(); }, ArchiveError::ShortHeader},
    {"count beyond the file", 2, [](std::string& s) { set_u32(s, 16, 1000); },
     ArchiveError::ShortTable},
    {"count of 2^32-1", 1, [](std::string& s) { set_u32(s, 16, 0xFFFFFFFF); },
     ArchiveError::ShortTable},
    {"v1 one extra byte", 1, [](std::string& s) { s += 'x'; }, ArchiveError::DataLonger},
    {"v2 one extra byte", 2, [](std::string& s) { s += 'x'; }, ArchiveError::DataLonger},
    {"v1 last byte missing", 1, [](std::string& s) { s.pop_back(); }, ArchiveError::DataShorter},
    {"v2 last byte missing", 2, [](std::string& s) { s.pop_back(); }, ArchiveError::DataShorter},
    {"v1 terminator zero", 1, [](std::string& s) { set_u32(s, 28 + 3 * 8 + 4, 0); },
     ArchiveError::OffsetsDescending},
    {"v1 offsets descending", 1, [](std::string& s) { set_u32(s, 28 + 4, 0xFFFFFF); },
     ArchiveError::OffsetsDescending},
    {"v2 size beyond the file", 2, [](std::string& s) { set_u32(s, 28 + 8, 0xFFFFFFF0); },
     ArchiveError::DataShorter},
};

TEST_F(ArchiveTest, EveryDamageIsDetected) {
    for (const Damage& d : kDamage) {
        // Packed anew for each case, so damage does not add up. The three entries are what the
        // offsets in kDamage count on.
        auto path = pack("x", {{"a.png", "AAAA"}, {"b.png", "BB"}, {"c.png", "C"}}, d.version);
        std::string bytes = read_file(path);
        d.damage(bytes);
        write_file(path, bytes);
        FileHandle f = open_host_file(path, "rb");
        ASSERT_TRUE(f);
        ArchiveTable table;
        // The exact error is compared, not just failure, so a check that fires too early is
        // noticed too. The intact cases show that the packed files are good before the damage.
        EXPECT_EQ(read_archive_table(f.get(), table), d.expected) << d.label;
    }
}

TEST_F(ArchiveTest, EmptyArchiveIsValidOnlyInVersionOne) {
    // Even without entries version 1 has its terminator, which tells where the data ends.
    auto path = pack("empty", {}, 1);
    FileHandle f = open_host_file(path, "rb");
    ArchiveTable table;
    EXPECT_EQ(read_archive_table(f.get(), table), ArchiveError::None);
    EXPECT_TRUE(table.entries.empty());

    // Version 2 has no end of data without entries.
    EXPECT_NE(write_archive(dir / "none.arc", 2, {}), "");
    // Written by hand because write_archive refuses to make it: the signature and 12 zero bytes
    // are a full 28-byte header with a count of 0.
    write_file(dir / "bare.arc", std::string(kArchiveSignatureV2, 16) + std::string(12, '\0'));
    FileHandle bare = open_host_file(dir / "bare.arc", "rb");
    EXPECT_EQ(read_archive_table(bare.get(), table), ArchiveError::DataShorter);
}

using ArchiveDeathTest = ArchiveTest;

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The suite
// has its own name because GoogleTest runs suites ending in DeathTest first.
TEST_F(ArchiveDeathTest, DamagedArchiveShowsTheBoxAndEndsTheProgram) {
    auto path = pack("data", {{"a.png", "A"}}, 1);
    write_file(path, read_file(path) + "x");
    // The boxes are written to stderr, since that is the output EXPECT_EXIT matches its pattern
    // against.
    HeadlessPlatform logging(stderr);
    MessageBoxes b(logging);
    Storage s(b, dir.path());
    EXPECT_EXIT(register_group(s, "data", false), ::testing::ExitedWithCode(255),
                "box error .*ファイル\\[data\\]が破損しています。再インストールしてください");
}

} // namespace
} // namespace tovrel::test
