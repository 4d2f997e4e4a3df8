/*
 * Tests the assembler through its command line, judging it by exit status, output text and the
 * files it leaves. Small sources are written to a temporary directory, built, and often
 * disassembled and built again, so that both directions check each other. Exit status 0 stands for
 * success, 1 for bad input and 2 for wrong usage. The tests share two sources, kMain and kHelper,
 * whose line numbers and labels the expectations rely on.
 */
#include "support/temp_dir.h"
#include "tools/run_tool.h"
#include "vm/tvo_format.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {
namespace fs = std::filesystem;

ToolResult asm_tool(const std::vector<std::string>& args) {
    return run_tool(TOVREL_ASM, args);
}

constexpr const char* kMain = ".entry $main@GLOBAL\n"
                              ".function $main@GLOBAL\n"
                              "    params n:int\n"
                              "    text \"はじめまして\"\n"
                              "    load _n\n"
                              "    jt done\n"
                              "    call.void $helper@GLOBAL 0\n"
                              "done:\n"
                              "    ret\n";
// The label done is not defined here but in kMain, so this source has to be built together with
// it. That makes each two-file build also a check that labels resolve across files.
constexpr const char* kHelper = ".function $helper@GLOBAL\n"
                                "    sys.void get_variable 1\n"
                                "    jmp done\n";

TEST(AsmTool, BuildDisBuildGivesTheSameFile) {
    TempDir dir;
    fs::path main = dir.write("main.tvs", kMain);
    fs::path helper = dir.write("helper.tvs", kHelper);
    fs::path first = dir / "first.tvo";
    ToolResult built = asm_tool({"build", main.string(), helper.string(), "-o", first.string()});
    ASSERT_EQ(built.status, 0) << built.err;
    // A successful build must not leave its temporary output behind.
    EXPECT_FALSE(fs::exists(dir / "first.tvo.tmp"));

    ToolResult dis = asm_tool({"dis", first.string()});
    ASSERT_EQ(dis.status, 0) << dis.err;
    // The disassembly is used as source as it stands. Two source files have become one, yet the
    // rebuilt file must match byte for byte.
    fs::path again = dir.write("again.tvs", dis.out);
    fs::path second = dir / "second.tvo";
    ASSERT_EQ(asm_tool({"build", again.string(), "-o", second.string()}).status, 0);
    EXPECT_EQ(read_file(second), read_file(first));
}

TEST(AsmTool, ScrambleGivesTheScrambledSignatureAndTheSameCode) {
    TempDir dir;
    fs::path main = dir.write("main.tvs", kMain);
    fs::path helper = dir.write("helper.tvs", kHelper);
    fs::path plain = dir / "plain.tvo";
    fs::path scrambled = dir / "scrambled.tvo";
    ASSERT_EQ(asm_tool({"build", main.string(), helper.string(), "-o", plain.string()}).status, 0);
    ASSERT_EQ(
        asm_tool({"build", "--scramble", main.string(), helper.string(), "-o", scrambled.string()})
            .status,
        0);
    std::string plain_bytes = read_file(plain);
    std::string scrambled_bytes = read_file(scrambled);
    // The explicit length 16 keeps the closing zero byte, which belongs to the signature; without
    // it the string would end after 15 characters. The two signatures differ only in X against V.
    EXPECT_EQ(scrambled_bytes.substr(0, 16), std::string("TovrelObjX1.000\0", 16));
    EXPECT_EQ(plain_bytes.substr(0, 16), std::string("TovrelObjV1.000\0", 16));
    // The contents after the signature must differ as well, or a build that changed only the
    // signature would pass.
    EXPECT_NE(scrambled_bytes.substr(16), plain_bytes.substr(16));

    TvoImage from_plain, from_scrambled;
    bool was_scrambled = false;
    ASSERT_EQ(decode_tvo(plain_bytes, from_plain), TvoError::None);
    ASSERT_EQ(decode_tvo(scrambled_bytes, from_scrambled, &was_scrambled), TvoError::None);
    EXPECT_TRUE(was_scrambled);
    EXPECT_EQ(from_scrambled.code, from_plain.code);
    // Comparing the code alone would miss other parts of the image, so the decoded scrambled file
    // is encoded plainly and must give the whole plain file.
    EXPECT_EQ(encode_tvo(from_scrambled, false), plain_bytes);

    // The disassembly keeps the signature: rebuilt without the flag, the file is the same.
    ToolResult dis = asm_tool({"dis", scrambled.string()});
    ASSERT_EQ(dis.status, 0) << dis.err;
    EXPECT_NE(dis.out.find(".scrambled\n"), std::string::npos);
    fs::path again = dir.write("again.tvs", dis.out);
    fs::path rebuilt = dir / "rebuilt.tvo";
    ASSERT_EQ(asm_tool({"build", again.string(), "-o", rebuilt.string()}).status, 0);
    EXPECT_EQ(read_file(rebuilt), scrambled_bytes);
}

TEST(AsmTool, DamagedFileGivenToDisIsAnError) {
    TempDir dir;
    fs::path good = dir / "good.tvo";
    ASSERT_EQ(asm_tool({"build", dir.write("main.tvs", kMain).string(),
                        dir.write("helper.tvs", kHelper).string(), "-o", good.string()})
                  .status,
              0);
    std::string bytes = read_file(good);
    std::string bad_signature = bytes;
    // Index 15 is the last byte of the signature, the zero, so this case shows that all 16 bytes
    // count.
    bad_signature[15] = '!';
    // The cuts leave nothing, the signature alone, 14 bytes after it, and all but the final byte.
    // The plain text has 19 characters, enough to fill a signature, so it is refused for its
    // signature and not as damaged.
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "damaged"},
        {"signature only", bytes.substr(0, 16), "damaged"},
        {"cut in the function table", bytes.substr(0, 30), "damaged"},
        {"cut in the code", bytes.substr(0, bytes.size() - 1), "damaged"},
        {"bad signature", bad_signature, "bad signature"},
        {"text", "not a script at all", "bad signature"},
    };
    for (const Case& c : cases) {
        fs::path path = dir.write("damaged.tvo", c.bytes);
        ToolResult r = asm_tool({"dis", path.string()});
        EXPECT_EQ(r.status, 1) << c.label;
        // Nothing may reach the output before the error, so a caller never gets half a
        // disassembly.
        EXPECT_EQ(r.out, "") << c.label;
        EXPECT_NE(r.err.find(path.string() + ": "), std::string::npos) << c.label << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.label << r.err;
    }
}

TEST(AsmTool, SourceErrorsNameTheFileAndLineAndWriteNothing) {
    TempDir dir;
    fs::path good = dir.write("good.tvs", "nop\n");
    // The faulty word is on the second line of the second file. The expected number 2 shows that
    // lines are counted per file; counted across both sources it would be 3.
    fs::path bad = dir.write("bad.tvs", "nop\nfrob\n");
    fs::path out = dir / "out.tvo";
    ToolResult r = asm_tool({"build", good.string(), bad.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, bad.string() + ":2: unknown mnemonic 'frob'\n");
    // The first source was valid, but one bad file is enough to leave no output at all.
    EXPECT_FALSE(fs::exists(out));

    ToolResult missing = asm_tool({"build", (dir / "none.tvs").string(), "-o", out.string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

TEST(AsmTool, BuildWritesTheNamesBesideAndWarnsAtArgumentCounts) {
    TempDir dir;
    fs::path main = dir.write("main.tvs", std::string(kMain) + "    sys.void string_left 1\n");
    fs::path helper = dir.write("helper.tvs", kHelper);
    fs::path out = dir / "game.tvo";
    ToolResult built =
        asm_tool({"build", main.string(), helper.string(), "--output=" + out.string()});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err,
              main.string() + ":10: warning: string_left takes 2 arguments (text, n), given 1\n");
    // The symbol file takes the output's name with its extension replaced: game.tvo gives
    // game.sym.
    std::string names = read_file(dir / "game.sym");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(names.rfind("TovrelSym1\n", 0), 0u) << names;
    EXPECT_NE(names.find(" $main@GLOBAL\n"), std::string::npos) << names;
    EXPECT_NE(names.find(" $helper@GLOBAL\n"), std::string::npos) << names;

    // Line instructions come from the source lines unless switched off; the
    // disassembly names the functions the symbol file knows.
    ToolResult with = asm_tool({"dis", out.string()});
    EXPECT_NE(with.out.find("    line 4\n    text "), std::string::npos) << with.out;
    EXPECT_NE(with.out.find(".function $main@GLOBAL = "), std::string::npos) << with.out;
    EXPECT_NE(with.out.find("    call.void $helper@GLOBAL 0\n"), std::string::npos) << with.out;
    // Without the symbol file the same object must disassemble without the name, which shows that
    // the names come from there and not from the object.
    std::filesystem::remove(dir / "game.sym");
    EXPECT_EQ(asm_tool({"dis", out.string()}).out.find("$main@GLOBAL"), std::string::npos);
    // Builds kMain without the helper: the call to the undefined $helper@GLOBAL does not fail the
    // build.
    ASSERT_EQ(asm_tool({"build", main.string(), "-o", out.string(), "--no-lines"}).status, 0);
    ToolResult without = asm_tool({"dis", out.string()});
    EXPECT_EQ(without.out.find("    line "), std::string::npos) << without.out;
    // The disassembly has to state that lines are off, since a rebuild from it would otherwise add
    // line instructions.
    EXPECT_NE(without.out.find(".nolines\n"), std::string::npos) << without.out;
}

TEST(AsmTool, UsageErrorsExitWithTwo) {
    // In order: no command, an unknown one, dis with no file and with two, then build without an
    // output, without a source, with -o lacking its value, and with an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"dis"},
        {"dis", "a.tvo", "b.tvo"},
        {"build", "a.tvs"},
        {"build", "-o", "x.tvo"},
        {"build", "a.tvs", "-o"},
        {"build", "a.tvs", "-o", "x.tvo", "--fast"},
    };
    for (const std::vector<std::string>& args : cases) {
        ToolResult r = asm_tool(args);
        // The test creates none of the named files. Status 2, where an unreadable source gives 1,
        // shows that the arguments are judged first.
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("Try 'tovrel-asm --help'"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace tovrel::test
