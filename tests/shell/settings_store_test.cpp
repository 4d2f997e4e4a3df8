/*
 * Exercises the settings store, which holds named values in memory and saves them as lines of one
 * ini file, together with the escaping of its text, the defaults of known settings and reads by
 * name prefix. A plain write changes memory, and settings_flush or a flushed write then puts all
 * changes into the file. Tests that look at the file therefore flush first, and some open a second
 * store on the same folder to see what was saved. Writes and flushes return 0 on success and -1 on
 * failure.
 */
#include "base/text_format.h"
#include "shell/env_settings.h"
#include "shell/settings_escape.h"
#include "shell/settings_store.h"
#include "shell/settings_values.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Declared after dir because it is built from its path.
    SettingsStore store{dir.path(), "TOVREL_SYSTEM", "TOVREL_RUNTIME"};

    fs::path file() const { return dir / "TOVREL_SYSTEM/TOVREL_RUNTIME.ini"; }

    // Drops the return code and relies on the fallback "-" to tell a missing value from an empty
    // one. The limit of 512 allows 511 bytes of text.
    std::string read_text(std::string_view name, std::string_view fallback = "-") {
        std::string out;
        reg_read_string(store, name, fallback, 512, out);
        return out;
    }

    // Counts the entries of the settings folder, which must already exist or the iterator throws.
    // A count of 1 means that the ini file stands alone, with no temporary file beside it.
    size_t files_in_game_folder() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "TOVREL_SYSTEM")) {
            ++n;
        }
        return n;
    }
};

TEST_F(SettingsStoreTest, IntegersAndTextsRoundTrip) {
    EXPECT_EQ(reg_read_int(store, "WinPosX", -9999), -9999) << "no file yet";
    EXPECT_EQ(reg_write_int(store, "WinPosX", 120), 0);
    EXPECT_EQ(reg_write_int(store, "WinPosY", -40), 0);
    EXPECT_EQ(reg_write_string(store, "Editor", sjis_text("メモ帳 %fn%")), 0);
    // This flushed write also carries the three plain writes before it to disk, which is why the
    // file can be compared below without a settings_flush.
    EXPECT_EQ(reg_write_string_flushed(store, "AbnormalTerminateFlg", "1"), 0);
    EXPECT_EQ(reg_read_int(store, "WinPosX", 0), 120);
    EXPECT_EQ(reg_read_int(store, "WinPosY", 0), -40);
    EXPECT_EQ(reg_read_int(store, "AbnormalTerminateFlg", 0), 1);
    EXPECT_EQ(read_text("Editor"), sjis_text("メモ帳 %fn%"));
    // Integers are decimal text, texts readable UTF-8, "%" escaped.
    EXPECT_EQ(read_file(file()), "; tovrel settings: NAME=TEXT, %XX is a byte\n"
                                 "WinPosX=120\n"
                                 "WinPosY=-40\n"
                                 "Editor=メモ帳 %25fn%25\n"
                                 "AbnormalTerminateFlg=1\n");
    EXPECT_EQ(files_in_game_folder(), 1u) << "no temporary file is left";
}

TEST_F(SettingsStoreTest, ReadsOfTextsAsNumbersAndTheReverse) {
    // Leading blanks are skipped and the number ends at the first character that is no digit, so
    // this reads as 42.
    reg_write_string(store, "Speed", "  42 fast");
    reg_write_string(store, "Word", "fast");
    // 511 bytes is the longest text an integer read accepts. It is far too large for an int32_t
    // and gives INT32_MAX, while one byte more gives the caller's default.
    reg_write_string(store, "Long", std::string(511, '7'));
    reg_write_string(store, "TooLong", std::string(512, '7'));
    EXPECT_EQ(reg_read_int(store, "Speed", 5), 42);
    EXPECT_EQ(reg_read_int(store, "Word", 5), 0) << "a stored text converts by the decimal rule";
    EXPECT_EQ(reg_read_int(store, "Long", 5), INT32_MAX);
    EXPECT_EQ(reg_read_int(store, "TooLong", 5), 5) << "more than 511 bytes is not read";
    reg_write_int(store, "Number", 17);
    EXPECT_EQ(read_text("Number"), "17");
}

TEST_F(SettingsStoreTest, StringReadsGiveTheDefaultCutToTheBuffer) {
    std::string out;
    // The limit counts a terminator, so 4 leaves three bytes. The default is cut in the same way
    // as a stored value, and -1 tells that it was used.
    EXPECT_EQ(reg_read_string(store, "Missing", "abcdef", 4, out), -1);
    EXPECT_EQ(out, "abc");
    reg_write_string(store, "Present", "123456");
    EXPECT_EQ(reg_read_string(store, "Present", "x", 4, out), 0);
    EXPECT_EQ(out, "123");
    reg_write_string(store, "Empty", "");
    // A stored empty text counts as found, so the result is 0 and the default is not used.
    EXPECT_EQ(reg_read_string(store, "Empty", "x", 4, out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(SettingsStoreTest, NamesMatchWithoutRegardToCase) {
    reg_write_int(store, "WideMode", 1);
    EXPECT_EQ(reg_read_int(store, "WIDEMODE", 0), 1);
    // Another spelling replaces the same entry and does not add a second line.
    reg_write_int(store, "widemode", 0);
    EXPECT_EQ(reg_read_int(store, "WideMode", 1), 0);
    ASSERT_EQ(settings_flush(store), 0);
    EXPECT_EQ(read_file(file()), "; tovrel settings: NAME=TEXT, %XX is a byte\nWideMode=0\n")
        << "the first spelling stays";
}

TEST_F(SettingsStoreTest, OddNamesAndValuesRoundTrip) {
    // Each text is used both as a name and as the end of a value, so the separator, comment marks,
    // line breaks and bytes that do not convert are tested on both sides of the "=".
    const std::vector<std::string> texts = {
        "a=b",
        "100%",
        "two\nlines\r\n",
        ";leading semicolon",
        "#hash",
        "[section]",
        " leading and trailing blanks ",
        "tab\there",
        sjis_text("日本語の名前"),
        "\x81",             // a lone lead byte
        "\x82\xa0\xff\x80", // bytes that do not convert
        sjis_text("表") + "=\\",
        "",
    };
    int n = 0;
    for (const std::string& text : texts) {
        // The running number makes every value different, so two names that fell together would be
        // noticed.
        std::string value = "value " + std::to_string(n++) + " " + text;
        ASSERT_EQ(reg_write_string(store, text, value), 0);
        EXPECT_EQ(read_text(text), value) << text;
    }
    // Everything still reads back after all the rewrites, and the file has one
    // line per value besides its header.
    ASSERT_EQ(settings_flush(store), 0);
    // Numbering starts again so that each expected value matches the one written in the first
    // loop.
    n = 0;
    for (const std::string& text : texts) {
        EXPECT_EQ(read_text(text), "value " + std::to_string(n++) + " " + text) << text;
    }
    std::string contents = read_file(file());
    // 13 texts and the header give 14 line breaks. The line breaks inside the third text would
    // raise the count if they were not escaped.
    EXPECT_EQ(std::count(contents.begin(), contents.end(), '\n'),
              static_cast<long>(texts.size() + 1));
    EXPECT_NE(contents.find("日本語の名前=value 8 日本語の名前\n"), std::string::npos)
        << "text that converts is kept readable";
}

TEST_F(SettingsStoreTest, HandWrittenLinesAreKept) {
    // The file mixes line endings and contains lines that are no settings. Only the changed line
    // is rewritten, ending in a plain line feed, the new name goes to the end, and no header is
    // added.
    write_file(file(), "; my notes\r\nMusicVolume=300\r\n[odd]\ngarbage line\n");
    EXPECT_EQ(reg_read_int(store, "MusicVolume", 0), 300);
    reg_write_int(store, "MusicVolume", 400);
    reg_write_int(store, "SoundVolume", 500);
    ASSERT_EQ(settings_flush(store), 0);
    EXPECT_EQ(read_file(file()),
              "; my notes\r\nMusicVolume=400\n[odd]\ngarbage line\nSoundVolume=500\n");
}

TEST_F(SettingsStoreTest, FailedWriteLeavesTheOldFile) {
    reg_write_string(store, "Kept", "old");
    ASSERT_EQ(settings_flush(store), 0);
    std::string before = read_file(file());
    // A file size limit stands in for a full disk: the write fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    // Only the soft limit is lowered, so the saved one can be restored afterwards.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 1024 bytes hold the header and the old value but not a value of 4000 bytes, so the write
    // starts and then fails.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept in variables and checked after the limit is restored, because the limit
    // applies to everything the process writes, including test output sent to a file.
    int plain = reg_write_string(store, "Big", std::string(4000, 'x'));
    int flush = settings_flush(store);
    int flushed = reg_write_string_flushed(store, "Big2", std::string(4000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(plain, 0) << "kept in memory until the file is written";
    EXPECT_EQ(flush, -1);
    EXPECT_EQ(flushed, -1);
    EXPECT_EQ(read_file(file()), before);
    EXPECT_EQ(files_in_game_folder(), 1u) << "the temporary files are removed";
    EXPECT_EQ(read_text("Kept"), "old");
    // The values wait for the next write that succeeds.
    ASSERT_EQ(settings_flush(store), 0);
    // A new store has nothing in memory, so what it reads must come from the file. Its limit of
    // 8192 leaves room for all 4000 bytes, which read_text would cut.
    SettingsStore again{dir.path(), "TOVREL_SYSTEM", "TOVREL_RUNTIME"};
    for (const char* name : {"Big", "Big2"}) {
        std::string big;
        EXPECT_EQ(reg_read_string(again, name, "", 8192, big), 0) << name;
        EXPECT_EQ(big, std::string(4000, 'x')) << name;
    }
}

TEST_F(SettingsStoreTest, UnwritablePlaceFailsAndReadsDefaults) {
    write_file(dir / "blocked", "a file, not a folder");
    SettingsStore blocked{dir / "blocked", "TOVREL_SYSTEM", "TOVREL_RUNTIME"};
    // No folder can be made below a plain file, so even a plain write fails at once. Unlike after
    // the failed flush above, the value is not kept, and the read gives the default 9.
    EXPECT_EQ(reg_write_int(blocked, "A", 1), -1);
    EXPECT_EQ(reg_read_int(blocked, "A", 9), 9);
    // An empty base path behaves the same way: writes fail and reads give the default.
    SettingsStore nowhere{{}, "TOVREL_SYSTEM", "TOVREL_RUNTIME"};
    EXPECT_EQ(reg_write_int(nowhere, "A", 1), -1);
    EXPECT_EQ(reg_read_int(nowhere, "A", 9), 9);
}

TEST_F(SettingsStoreTest, FolderAndFileComeFromTheEnvKeys) {
    // The "|" in the name becomes a blank, giving the file "Game Two.ini" in the folder "Maker".
    EnvSettings env = parse_env("REG_GLOBAL Maker\nREG_LOCAL Game|Two\n");
    SettingsStore named = open_settings_store(env, dir.path());
    reg_write_int(named, "A", 1);
    settings_flush(named);
    EXPECT_TRUE(fs::exists(dir / "Maker/Game Two.ini"));
    // A second spelling of the same names finds the same file, as registry keys do.
    SettingsStore other_case{dir.path(), "MAKER", "game two"};
    EXPECT_EQ(reg_read_int(other_case, "a", 0), 1);
    // Names that would leave the folder or hide the file are escaped.
    SettingsStore odd{dir.path(), "..", "a/b\\c"};
    reg_write_int(odd, "A", 1);
    settings_flush(odd);
    // Escaping the first dot is enough to keep ".." from meaning the parent folder. The slash and
    // the backslash become %2F and %5C, so the name stays a single path part.
    EXPECT_EQ(settings_file(odd), dir / "%2E." / "a%2Fb%5Cc.ini");
    EXPECT_TRUE(fs::exists(settings_file(odd)));
    // Without the two keys the default folder and file names apply.
    SettingsStore defaults = open_settings_store(EnvSettings{}, dir.path());
    EXPECT_EQ(settings_file(defaults), dir / "TOVREL_SYSTEM/TOVREL_RUNTIME.ini");
}

TEST_F(SettingsStoreTest, TheFileIsReadOnceAndWrittenWhenValuesChange) {
    write_file(file(), "MusicVolume=300\n");
    EXPECT_EQ(reg_read_int(store, "MusicVolume", 0), 300);
    // The store is the file's only writer: later changes on disk are not read.
    write_file(file(), "MusicVolume=999\n");
    EXPECT_EQ(reg_read_int(store, "MusicVolume", 0), 300);

    // With the file removed, its return shows that something was written. Writing 300 over 300 is
    // no change, so even the flush leaves it missing.
    fs::remove(file());
    EXPECT_EQ(reg_write_int(store, "MusicVolume", 300), 0);
    EXPECT_EQ(settings_flush(store), 0);
    EXPECT_FALSE(fs::exists(file())) << "an unchanged value writes nothing";

    EXPECT_EQ(reg_write_int(store, "SoundVolume", 500), 0);
    EXPECT_FALSE(fs::exists(file())) << "a plain write waits for the flush";
    EXPECT_EQ(reg_write_string_flushed(store, "AbnormalTerminateFlg", "1"), 0);
    // The file is rebuilt from memory: it has the 300 read at first, not the 999 put on disk
    // later, and no header because the file that was read had none.
    EXPECT_EQ(read_file(file()), "MusicVolume=300\nSoundVolume=500\nAbnormalTerminateFlg=1\n")
        << "a flushed value takes every change with it";
    fs::remove(file());
    EXPECT_EQ(settings_flush(store), 0);
    EXPECT_FALSE(fs::exists(file())) << "nothing changed since";
}

TEST(SettingsEscape, ReadableWhereItConverts) {
    EXPECT_EQ(escape_settings_text(sjis_text("音量"), EscapeFor::Value), "音量");
    // Only names need "=" escaped, because a line is split at the first one. The percent sign
    // becomes %25 so that it cannot be taken for an escape.
    EXPECT_EQ(escape_settings_text("a=b%", EscapeFor::Name), "a%3Db%25");
    EXPECT_EQ(escape_settings_text("a=b", EscapeFor::Value), "a=b");
    // Bytes that do not convert are written one by one as two upper-case hex digits.
    EXPECT_EQ(escape_settings_text("\x82\xff", EscapeFor::Value), "%82%FF");
    // Lower-case digits are accepted as well: %41 is A and %4a is J.
    EXPECT_EQ(unescape_settings_text("%41%4a%zz%"), "AJ%zz%") << "broken escapes stay";
}

TEST(SettingsEscape, RandomBytesComeBackExactly) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int n = 0; n < 3000; ++n) {
        std::string bytes(random() % 12, '\0');
        for (char& c : bytes) {
            // Mostly Shift-JIS lead and trail ranges, some ASCII and control bytes.
            uint32_t r = random();
            // One draw in three lands in 0x81 to 0xFB, the others anywhere from 0 to 255. Dividing
            // by 3 first keeps the value apart from the choice of range: r = 9 gives 9 / 3 = 3 and
            // so 0x84.
            c = static_cast<char>(r % 3 == 0 ? 0x81 + r / 3 % 0x7B : r / 3 % 256);
        }
        for (EscapeFor use : {EscapeFor::Value, EscapeFor::Name, EscapeFor::PathPart}) {
            std::string escaped = escape_settings_text(bytes, use);
            ASSERT_EQ(unescape_settings_text(escaped), bytes) << escaped;
            // A raw line feed would split an entry into two lines of the file, so no use may let
            // one through.
            ASSERT_EQ(escaped.find('\n'), std::string::npos);
        }
    }
}

} // namespace
} // namespace tovrel::test

namespace tovrel::test {
namespace {

TEST(SettingValues, FixedAndSeededDefaults) {
    TempDir dir;
    SettingsStore store{dir.path(), "TOVREL_SYSTEM", "TOVREL_RUNTIME"};
    // MUSICVOL is given and SOUNDVOL is not, so one volume takes the env value and the other its
    // key's own default.
    EnvSettings env = parse_env("MUSICVOL 300\n");
    EXPECT_EQ(read_setting(store, env, Setting::WinPosX), -9999);
    EXPECT_EQ(read_setting(store, env, Setting::GameSpeed), 1);
    EXPECT_EQ(read_setting(store, env, Setting::LOADSAVEDLG_NumBase), 101);
    EXPECT_EQ(read_setting(store, env, Setting::MusicVolume), 300) << "the env value seeds it";
    EXPECT_EQ(read_setting(store, env, Setting::SoundVolume), 650) << "the env key's default";
    EXPECT_EQ(read_setting(store, TextSetting::WatchList), "");
    EXPECT_EQ(read_setting(store, TextSetting::Editor), "none");
    EXPECT_EQ(write_setting(store, Setting::MusicVolume, 900), 0);
    EXPECT_EQ(reg_read_int(store, "MusicVolume", 0), 900);
    // The env text still says 300, but a stored value wins over the seed.
    EXPECT_EQ(read_setting(store, env, Setting::MusicVolume), 900);
    EXPECT_EQ(voice_setup_name(29), "VoiceSetupLvl29");
}

} // namespace
} // namespace tovrel::test

namespace tovrel::test {
namespace {

TEST_F(SettingsStoreTest, ValuesArePickedByTheirNamesBeginning) {
    EXPECT_TRUE(reg_read_prefixed(store, "FontFace_").empty()) << "no file yet";
    reg_write_string(store, sjis_text("FontFace_ＭＳ 明朝"), "Noto Serif CJK JP");
    reg_write_int(store, "NANIDO", 3);
    reg_write_string(store, "fontface_Other", "IPAGothic");
    // This name is one letter short of the prefix and must not match, and neither may NANIDO,
    // which stands between the two matches.
    reg_write_string(store, "FontFac", "short");
    std::vector<std::pair<std::string, std::string>> found = reg_read_prefixed(store, "FontFace_");
    ASSERT_EQ(found.size(), 2u);
    // Matches come in the order they were written, and each keeps its full name, prefix included,
    // in the spelling it was stored under.
    EXPECT_EQ(found[0], (std::pair<std::string, std::string>{sjis_text("FontFace_ＭＳ 明朝"),
                                                             "Noto Serif CJK JP"}));
    EXPECT_EQ(found[1].first, "fontface_Other");
}

} // namespace
} // namespace tovrel::test
