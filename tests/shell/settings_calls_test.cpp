/*
 * Runs short scripts through the VM to check the reg_ system calls against a settings store in a
 * temporary folder. Arguments are pushed last first, so a value or default precedes the name, and
 * the number after the call is the argument count. The C++ reg_ functions work on the same store
 * and confirm what a script wrote, or prepare what it reads.
 */
#include "../vm/vm_fixture.h"
#include "base/text_format.h"
#include "shell/settings_calls.h"
#include "shell/settings_store.h"

namespace tovrel::test {
namespace {

class SettingsCallsTest : public VmTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, then the calls are registered and the store attached.
        VmTest::SetUp();
        register_settings_calls(vm.syscalls);
        vm.settings = &store;
    }

    // The store takes its path from this folder, so the folder must be declared first.
    TempDir config;
    SettingsStore store{config.path(), "TOVREL_SYSTEM", "TOVREL_RUNTIME"};
};

TEST_F(SettingsCallsTest, ScriptsWriteAndReadIntegers) {
    EXPECT_EQ(eval("push 250\nspush \"MusicVolume\"\nsys reg_write_int 2").i, 0);
    EXPECT_EQ(reg_read_int(store, "MusicVolume", 0), 250);
    EXPECT_EQ(eval("spush \"musicvolume\"\nsys reg_read_int 1").i, 250);
    EXPECT_EQ(eval("spush \"Absent\"\nsys reg_read_int 1").i, 0) << "default 0 when omitted";
    EXPECT_EQ(eval("push -7\nspush \"Absent\"\nsys reg_read_int 2").i, -7);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SettingsCallsTest, ScriptsWriteAndReadTexts) {
    EXPECT_EQ(eval("spush \"スコア 12\"\nspush \"Memo\"\nsys reg_write_string 2").i, 0);
    EXPECT_EQ(eval("spush \"Memo\"\nsys reg_read_int 1").i, 0) << "not a number";
    Seen memo = eval("spush \"Memo\"\nsys reg_read_string 1");
    EXPECT_EQ(memo.kind, ValueKind::String);
    EXPECT_EQ(memo.text, "スコア 12");
    EXPECT_EQ(eval("spush \"Absent\"\nsys reg_read_string 1").text, "");
    EXPECT_EQ(eval("spush \"fallback\"\nspush \"Absent\"\nsys reg_read_string 2").text, "fallback");
    reg_write_int(store, "Count", 33);
    EXPECT_EQ(eval("spush \"Count\"\nsys reg_read_string 1").text, "33");
}

TEST_F(SettingsCallsTest, StringReadsStopAt511Bytes) {
    reg_write_string(store, "Long", std::string(600, 'a'));
    // The cut is no failure: the script gets the first 511 bytes, not the default.
    EXPECT_EQ(eval("spush \"Long\"\nsys reg_read_string 1").text, std::string(511, 'a'));
}

TEST_F(SettingsCallsTest, FailedWritesStillGiveZero) {
    // A plain file occupies the folder's name, so the settings folder cannot be created.
    write_file(config / "TOVREL_SYSTEM", "a file where the folder belongs");
    EXPECT_EQ(eval("push 1\nspush \"A\"\nsys reg_write_int 2").i, 0);
    EXPECT_EQ(eval("spush \"x\"\nspush \"A\"\nsys reg_write_string 2").i, 0);
    // The 1 written above was not kept, so the read falls back to 4.
    EXPECT_EQ(eval("push 4\nspush \"A\"\nsys reg_read_int 2").i, 4);
    EXPECT_TRUE(reports.empty()) << "failed writes are not reported";
}

TEST_F(SettingsCallsTest, WithoutAStoreReadsGiveDefaults) {
    vm.settings = nullptr;
    EXPECT_EQ(eval("push 1\nspush \"A\"\nsys reg_write_int 2").i, 0);
    EXPECT_EQ(eval("push 4\nspush \"A\"\nsys reg_read_int 2").i, 4);
    EXPECT_EQ(eval("spush \"d\"\nspush \"A\"\nsys reg_read_string 2").text, "d");
}

} // namespace
} // namespace tovrel::test
