/*
 * Checks the text form of a function name table: a "TovrelSym1" line, then one row per function
 * with its hash and name.
 */
#include "vm/symbol_file.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

TEST(SymbolFile, NamesComeBackByHash) {
    std::string text = encode_symbol_file({{0x1D128F30, "$main@GLOBAL"}, {0x5, "$x@GAME"}});
    EXPECT_EQ(text, "TovrelSym1\n1D128F30 $main@GLOBAL\n00000005 $x@GAME\n");
    std::optional<FunctionNames> names = decode_symbol_file(text);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (FunctionNames{{0x1D128F30, "$main@GLOBAL"}, {0x5, "$x@GAME"}}));
}

TEST(SymbolFile, OddLinesAreSkippedAndOtherFilesRefused) {
    std::optional<FunctionNames> names =
        decode_symbol_file("TovrelSym1\r\nzz $a\n1 $short\n0000000A\n0000000B $b@G\r\n"
                           "0000000C  \n0000000Dx$c\n");
    ASSERT_TRUE(names.has_value());
    // A row needs eight hex digits, one space and a name. "1 $short" has too few digits,
    // "0000000Dx$c" lacks the space, and "0000000C  " keeps its second space as the name.
    EXPECT_EQ(*names, (FunctionNames{{0xB, "$b@G"}, {0xC, " "}}));
    EXPECT_FALSE(decode_symbol_file("").has_value());
    EXPECT_FALSE(decode_symbol_file("TovrelSym2\n0000000B $b\n").has_value());
    EXPECT_EQ(symbol_file_name("START.TVO"), "START.sym");
}

} // namespace
} // namespace tovrel
