/*
 * Checks conversion between UTF-8 and CP932 in both directions, and formatting that yields CP932
 * text. The strict conversions return an empty result on malformed input, while the raw variants
 * hand the same bytes back.
 */
#include "base/cp932.h"
#include "base/text_format.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

TEST(Cp932, RoundTripsJapaneseText) {
    std::string utf8 = "ファイル[data]が破損しています";
    auto sjis = utf8_to_cp932(utf8);
    ASSERT_TRUE(sjis);
    EXPECT_EQ(sjis->substr(0, 4), "\x83\x74\x83\x40");
    EXPECT_EQ(cp932_to_utf8(*sjis), utf8);
}

TEST(Cp932, BackslashAndTildeStayAscii) {
    EXPECT_EQ(cp932_to_utf8("a\\b~"), "a\\b~");
    EXPECT_EQ(utf8_to_cp932("a\\b~"), "a\\b~");
}

TEST(Cp932, InvalidInputIsReportedOrKeptRaw) {
    EXPECT_FALSE(cp932_to_utf8("\x82"));     // cut-off lead byte
    EXPECT_FALSE(utf8_to_cp932("\xff\xfe")); // not UTF-8
    EXPECT_EQ(to_cp932_or_raw("\xff\xfe"), "\xff\xfe");
    EXPECT_EQ(to_utf8_or_raw("\x82"), "\x82");
}

TEST(TextFormat, FormatsIntoShiftJis) {
    std::string name = "\x83\x5C.png"; // "ソ.png", trail byte is a backslash
    // The format is UTF-8 and gets converted, but the name is already CP932 and must go in
    // unchanged.
    std::string text = sjis_format("Ffopen : ファイル[%s]の読み込みで失敗しました", name.c_str());
    EXPECT_EQ(cp932_to_utf8(text), "Ffopen : ファイル[ソ.png]の読み込みで失敗しました");
}

} // namespace
} // namespace tovrel
