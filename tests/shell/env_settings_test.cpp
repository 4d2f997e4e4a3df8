/*
 * Pins down how settings text becomes typed values. The parser turns the text into entries in file
 * order, a lookup takes the first entry with a key, and the integer and string readers convert it
 * or fall back to a default. The readers that take an enum get key, default and size limit from a
 * table. The last test reads the same format from a file through a registered storage group.
 */
#include "base/text_format.h"
#include "platform/headless/headless_platform.h"
#include "shell/env_settings.h"
#include "storage/storage.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovrel::test {
namespace {

// One row of the parser table: the text, the key to look up and the value it must give. The label
// names the row when it fails.
struct EnvCase {
    const char* label;
    std::string file;
    std::string key;
    std::optional<std::string> expected; // nullopt: the key is absent
};

std::string repeat(char c, size_t n) {
    return std::string(n, c);
}

// Puts the given text on line n by writing n - 1 filler lines first: lines(400, ...) writes FILL1
// to FILL399.
std::string lines(size_t n, const std::string& last) {
    std::string text;
    for (size_t i = 1; i < n; ++i) {
        text += "FILL" + std::to_string(i) + " x\n";
    }
    return text + last;
}

TEST(EnvParse, LineRules) {
    // The limits are tested from both sides. "LONG " and 506 letters make 511 bytes, so NEXT
    // starts a new piece and counts as a key; with 505 letters the line end is byte 511 and the
    // line stays whole. A bar becomes a blank without ending the value, while a real blank ends
    // it.
    const std::vector<EnvCase> cases = {
        {"plain entry", "CLIENT_WIDTH 800\n", "CLIENT_WIDTH", "800"},
        {"tab separates", "KEY\tvalue\n", "KEY", "value"},
        {"vertical bar is a blank", "TITLEBAR Two|Words\n", "TITLEBAR", "Two Words"},
        {"blank ends the value", "TITLEBAR Two Words\n", "TITLEBAR", "Two"},
        {"first key wins", "KEY first\nKEY second\n", "KEY", "first"},
        {"keys are case-sensitive", "key lower\n", "KEY", std::nullopt},
        {"leading blank ignores the line", " KEY value\n", "KEY", std::nullopt},
        {"leading tab ignores the line", "\tKEY value\n", "KEY", std::nullopt},
        {"slash comment", "//KEY value\n", "//KEY", std::nullopt},
        {"one slash is enough", "/KEY value\n", "/KEY", std::nullopt},
        {"no other comment syntax", "#KEY value\n", "#KEY", "value"},
        {"semicolon is part of the key", ";KEY value\n", ";KEY", "value"},
        {"key without value", "KEY\nOTHER 1\n", "KEY", std::nullopt},
        {"key with trailing blanks only", "KEY   \t \n", "KEY", std::nullopt},
        {"nothing after [EOF]", "[EOF]\nKEY value\n", "KEY", std::nullopt},
        {"[EOF] needs only its five bytes", "[EOF]junk\nKEY value\n", "KEY", std::nullopt},
        {"entries before [EOF] stay", "KEY value\n[EOF]\nKEY2 v\n", "KEY", "value"},
        {"[eof] in lower case is an entry", "[eof] x\nKEY value\n", "KEY", "value"},
        {"CR LF line ends", "KEY value\r\nNEXT two\r\n", "NEXT", "two"},
        {"last line without line end", "KEY value", "KEY", "value"},
        {"value after 99 blanks", "KEY" + repeat(' ', 99) + "far\n", "KEY", "far"},
        {"value after 100 blanks is too far", "KEY" + repeat(' ', 100) + "far\n", "KEY",
         std::nullopt},
        {"line 400 is read", lines(400, "KEY value\n"), "KEY", "value"},
        {"line 401 is not", lines(401, "KEY value\n"), "KEY", std::nullopt},
        {"ignored lines count too", repeat('\n', 399) + "KEY value\n", "KEY", "value"},
        {"empty lines count too", repeat('\n', 400) + "KEY value\n", "KEY", std::nullopt},
        // The reader splits at 511 bytes; the rest is a line of its own.
        {"long line split into pieces", "LONG " + repeat('a', 506) + "NEXT piece\n", "NEXT",
         "piece"},
        {"a 511-byte line keeps its value", "LONG " + repeat('a', 505) + "\n", "LONG",
         repeat('a', 505)},
        {"Ctrl-Z ends a text file", "KEY value\n\x1aLATER x\n", "LATER", std::nullopt},
        {"control bytes end the value", "KEY va\x01lue\n", "KEY", "va"},
    };
    for (const EnvCase& c : cases) {
        EnvSettings env = parse_env(c.file);
        // Points into env, so it is valid while env lives; null means the key is absent.
        const std::string* value = env_find(env, c.key);
        if (!c.expected) {
            // The message is evaluated on failure alone, when value is not null, so reading
            // through it here is sound.
            EXPECT_EQ(value, nullptr) << c.label << ": " << *value;
        } else if (value == nullptr) {
            // Not fatal, so the remaining rows still run.
            ADD_FAILURE() << c.label << ": key missing";
        } else {
            EXPECT_EQ(*value, *c.expected) << c.label;
        }
    }
}

TEST(EnvParse, EntriesKeepFileOrder) {
    EnvSettings env = parse_env("B 2\nA 1\nB 3\n");
    // The second B is kept as an entry although a lookup would stop at the first.
    ASSERT_EQ(env.entries.size(), 3u);
    EXPECT_EQ(env.entries[0].key, "B");
    EXPECT_EQ(env.entries[2].value, "3");
}

TEST(EnvLookup, IntegersByTheDecimalRule) {
    // Digits are read up to the first other character, so -12px gives -12. Values beyond 32 bits
    // stop at the nearest limit. The default applies to a missing key; a present but unreadable
    // value gives 0.
    EnvSettings env = parse_env("A 800\nB wide\nC -12px\nD +7\nE 99999999999\nF -99999999999\n");
    EXPECT_EQ(env_int(env, "A", 5), 800);
    EXPECT_EQ(env_int(env, "B", 5), 0) << "a value that is not a number gives 0";
    EXPECT_EQ(env_int(env, "C", 5), -12);
    EXPECT_EQ(env_int(env, "D", 5), 7);
    EXPECT_EQ(env_int(env, "E", 5), INT32_MAX);
    EXPECT_EQ(env_int(env, "F", 5), INT32_MIN);
    EXPECT_EQ(env_int(env, "MISSING", 5), 5);
}

TEST(EnvLookup, StringsAreCutToTheBuffer) {
    EnvSettings env = parse_env("NAME abcdef\n");
    // The size counts a terminating byte, so 4 leaves three characters. Size 0 means no limit, and
    // the default is cut by the same rule as a value from the file.
    EXPECT_EQ(env_string(env, "NAME", 4, "x"), "abc");
    EXPECT_EQ(env_string(env, "NAME", 0, "x"), "abcdef");
    EXPECT_EQ(env_string(env, "OTHER", 3, "long default"), "lo");
}

TEST(EnvKeys, TableDefaults) {
    // Without entries each lookup must end at the table's default.
    EnvSettings empty;
    EXPECT_EQ(env_int(empty, EnvInt::CLIENT_WIDTH), 640);
    EXPECT_EQ(env_int(empty, EnvInt::CLIENT_HEIGHT), 480);
    EXPECT_EQ(env_int(empty, EnvInt::DETECTWIDEMONITOR), 1);
    EXPECT_EQ(env_int(empty, EnvInt::MAX_FPS), 1000);
    EXPECT_EQ(env_int(empty, EnvInt::MUSICVOL), 650);
    EXPECT_EQ(env_int(empty, EnvInt::QUICKLOAD_FAILSAFE), 2);
    // Text values are held in Shift-JIS, so the UTF-8 literal is converted before comparing.
    EXPECT_EQ(env_string(empty, EnvText::TITLEBAR), sjis_text("ＴＯＶＲＥＬ　スクリプトエンジン"));
    EXPECT_EQ(env_string(empty, EnvText::REG_GLOBAL), "TOVREL_SYSTEM");
    EXPECT_EQ(env_string(empty, EnvText::REG_LOCAL), "TOVREL_RUNTIME");
    EXPECT_EQ(env_string(empty, EnvText::HELP_FILE), "none");
    EXPECT_EQ(env_string(empty, EnvText::CAPTURE_NAME), "Capture_");
    EXPECT_EQ(env_string(empty, EnvText::GYOUMATUKINSOKU), sjis_text("「『（【‘“〔［｛〈《"));
    // Every text default is representable in Shift-JIS and fits its size.
    for (const EnvTextKey& key : kEnvTextKeys) {
        std::string text = sjis_text(key.fallback_utf8);
        // Strictly smaller, because the terminating byte needs room too; a longer default would be
        // cut when read.
        EXPECT_TRUE(key.size == 0 || text.size() < key.size) << key.name;
        // Text that turns empty in the conversion shows that it could not be represented.
        EXPECT_TRUE(key.fallback_utf8.empty() || !text.empty()) << key.name;
    }
}

TEST(EnvKeys, RegistryNamesAreCutTo127Bytes) {
    EnvSettings env = parse_env("REG_GLOBAL " + std::string(200, 'G') + "\nCLIENT_WIDTH abc\n");
    EXPECT_EQ(env_string(env, EnvText::REG_GLOBAL).size(), 127u);
    // The key is present, so its text gives 0 and the table's 640 is not used.
    EXPECT_EQ(env_int(env, EnvInt::CLIENT_WIDTH), 0);
}

TEST(EnvFile, ReadThroughTheResourceGroups) {
    TempDir dir;
    dir.write("update/tovrel.env", "TITLEBAR Game|One\r\nCLIENT_WIDTH 800\r\n");
    HeadlessPlatform platform(nullptr);
    MessageBoxes boxes(platform);
    Storage storage(boxes, dir.path());
    // The group must be registered before the read, since the file lies in its folder and not in
    // the storage root.
    ASSERT_EQ(register_group(storage, "update", false), 0);
    EnvSettings env = read_env_file(storage);
    EXPECT_EQ(env_string(env, EnvText::TITLEBAR), "Game One");
    EXPECT_EQ(env_int(env, EnvInt::CLIENT_WIDTH), 800);
    // A missing file is not an error: it gives empty settings, so lookups fall back to their
    // defaults.
    EXPECT_TRUE(read_env_file(storage, "missing.env").entries.empty());
}

} // namespace
} // namespace tovrel::test
