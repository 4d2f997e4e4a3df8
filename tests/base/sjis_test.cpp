#include "base/sjis.h"

#include <gtest/gtest.h>

namespace tovrel::sjis {
namespace {

// "ソ" is 0x83 0x5C: its trail byte is a backslash. "表" is 0x95 0x5C.
constexpr std::string_view kSo = "\x83\x5C";
constexpr std::string_view kA = "\x82\xA0"; // "あ"

TEST(Sjis, LeadBytes) {
    EXPECT_FALSE(is_lead_byte(0x80));
    EXPECT_TRUE(is_lead_byte(0x81));
    EXPECT_TRUE(is_lead_byte(0x9F));
    EXPECT_FALSE(is_lead_byte(0xA0));
    EXPECT_FALSE(is_lead_byte(0xDF));
    EXPECT_TRUE(is_lead_byte(0xE0));
    EXPECT_TRUE(is_lead_byte(0xFC));
    EXPECT_FALSE(is_lead_byte(0xFD));
}

TEST(Sjis, CharactersCountAsUnits) {
    std::string s = std::string("a") + std::string(kA) + "\xB1" + std::string(kSo);
    EXPECT_EQ(char_count(s), 4u);
    EXPECT_EQ(char_length(s, 1), 2u);
    // A lead byte cut off at the end is one character.
    EXPECT_EQ(char_count("ab\x82"), 3u);
}

TEST(Sjis, LowerFoldsOnlySingleByteLetters) {
    // The trail byte 0x41 of the double-byte character 0x82 0x41 is not a letter.
    std::string s = std::string("ABC") + "\x82\x41" + "Z_[";
    EXPECT_EQ(to_lower(s), std::string("abc") + "\x82\x41" + "z_[");
}

TEST(Sjis, CompareWithoutCase) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const Case cases[] = {
        {"Data.ARC", "data.arc", 0},
        {"abc", "abd", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {std::string(kA) + "X", std::string(kA) + "x", 0},
        // The trail byte 0x41 ("A") of a double-byte character is not folded.
        {"\x82\x41", "\x82\x61", -1},
        {"a", std::string(kA), -1},
    };
    for (const Case& c : cases) {
        int r = compare_nocase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(Sjis, FindStartsOnCharacterBoundaries) {
    std::string s = std::string("x") + std::string(kSo) + "\\y";
    // The backslash inside "ソ" is not a match; the real one is.
    EXPECT_EQ(find(s, "\\"), 3u);
    EXPECT_EQ(rfind_byte(s, '\\'), 3u);
    EXPECT_EQ(find(std::string(kSo), "\\"), std::string_view::npos);
    EXPECT_EQ(find("abcabc", "bc", 2), 4u);
    EXPECT_EQ(find("abc", ""), 0u);
}

TEST(Sjis, EndsWithWithoutCase) {
    EXPECT_TRUE(ends_with_nocase("VOICE.OGG", ".ogg"));
    EXPECT_FALSE(ends_with_nocase("voice.og", ".ogg"));
    // After a lead byte the dot is a trail byte, so the suffix does not start a character.
    EXPECT_FALSE(ends_with_nocase("\x81.ogg", ".ogg"));
}

TEST(Sjis, CuttingToABudgetKeepsWholeCharacters) {
    std::string s = std::string("ab") + std::string(kSo) + "c";
    EXPECT_EQ(cut_to_bytes(s, 3), "ab") << "the double-byte character does not fit";
    EXPECT_EQ(cut_to_bytes(s, 4), std::string("ab") + std::string(kSo));
    EXPECT_EQ(cut_to_bytes(s, 99), s);
    EXPECT_EQ(cut_to_bytes(s, 0), "");
}

} // namespace
} // namespace tovrel::sjis
