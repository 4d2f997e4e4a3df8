// What the assembler adds for messages: line instructions from the source
// lines, the names of the functions, and warnings at argument counts that the
// system-call catalogue does not allow.
#include "asm/assembler.h"
#include "code_bytes.h"
#include "storage/name_hash.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// The text becomes the single source t.tvs with line instructions switched on; errors come back in
// the result, so the caller checks them.
AsmResult with_lines(const std::string& text) {
    return assemble({{"t.tvs", text}}, {.source_lines = true});
}

TEST(SourceLines, EachInstructionLineGetsItsLineFirst) {
    AsmResult r = with_lines(".function $f@GLOBAL\n\nloop: push 1\n    ; note\n    jmp loop\n");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(
        r.image.code,
        CodeBytes().op(0x83A).u16(3).op(0x800).u32(1).op(0x83A).u16(5).op(0x82C).i32(-20).get())
        << "the label stands before its line, so the jump passes it";
}

TEST(SourceLines, SourcesThatKeepTheirOwnLinesGetNone) {
    // A line instruction written by hand, .readmarks and .nolines each switch the added lines off
    // for the source.
    const char* const cases[] = {
        "push 1\nline 7\nret\n",
        ".readmarks 4\npush 1\nret\n",
        ".nolines\npush 1\nret\n",
    };
    for (const char* source : cases) {
        AsmResult lines = with_lines(source);
        AsmResult plain = assemble({{"t.tvs", source}});
        ASSERT_EQ(lines.error, "") << source;
        EXPECT_EQ(lines.image.code, plain.image.code) << source;
    }
}

TEST(SourceLines, FunctionNamesAreKeptForTheSymbolFile) {
    // Both named functions appear twice, yet each gives one entry. The call by bare hash has no
    // name to keep.
    AsmResult r = assemble({{"t.tvs", ".entry $main@GLOBAL\n.function $main@GLOBAL\n"
                                      "call.void $helper@GAME 0\ncall.void ${0x1234} 0\nret\n"
                                      ".function $helper@GAME\nret\n"}});
    ASSERT_EQ(r.error, "");
    std::vector<std::pair<uint32_t, std::string>> want = {
        {name_hash("$main@GLOBAL"), "$main@GLOBAL"}, {name_hash("$helper@GAME"), "$helper@GAME"}};
    // The names come back ordered by hash, which the spelling does not show, so the expected list
    // is sorted too.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(r.function_names, want);
}

TEST(SyscallArguments, CountsTheCatalogueDoesNotAllowAreWarnedAbout) {
    struct Case {
        std::string source;
        std::string warning; // empty: none
    };
    // Fixed, ranged and open-ended counts are covered: load_library has a minimum but accepts 9. A
    // system call known just by its hash gets no warning.
    const Case cases[] = {
        {"sys string_left 2", ""},
        {"sys string_left 1", "t.tvs:1: warning: string_left takes 2 arguments (text, n), given 1"},
        {"sys page_create 4",
         "t.tvs:1: warning: page_create takes 2 to 3 arguments (width, height [, colour]), "
         "given 4"},
        {"sys.void time_get 1", "t.tvs:1: warning: time_get takes 0 arguments (-), given 1"},
        {"sys rand_int 0", "t.tvs:1: warning: rand_int takes 1 argument (n), given 0"},
        {"sys load_library 0",
         "t.tvs:1: warning: load_library takes at least 1 argument (file name, ...), given 0"},
        {"sys load_library 9", ""},
        {"sys message_box 0", ""},
        {"sys {0x12345678} 9", ""},
    };
    for (const Case& c : cases) {
        AsmResult r = assemble({{"t.tvs", c.source}});
        ASSERT_EQ(r.error, "") << c.source;
        EXPECT_FALSE(r.image.code.empty()) << "a warning still assembles: " << c.source;
        std::vector<std::string> want;
        if (!c.warning.empty()) {
            want.push_back(c.warning);
        }
        EXPECT_EQ(r.warnings, want) << c.source;
    }
}

} // namespace
} // namespace tovrel::test
