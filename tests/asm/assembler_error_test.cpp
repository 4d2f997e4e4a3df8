/*
 * Assembles small faulty sources and checks the error string that comes back. Each table row pairs
 * its sources with the place the error must name and a part of its wording, and one loop goes
 * through the rows, so a new fault needs only a new row. A separate test puts several faults into
 * one source and compares the whole string.
 */
#include "asm/assembler.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

struct ErrorCase {
    const char* label;
    // Order matters: with a.tvs before b.tvs, a repeated x is reported in b.tvs and points back to
    // a.tvs.
    std::vector<AsmSource> sources;
    std::string prefix;  // "name:line: "
    std::string message; // a part of the message that names the fault
};

std::vector<ErrorCase> error_cases() {
    // Gives the text the source name bad.tvs, which the row's prefix must then repeat.
    auto one = [](std::string text) {
        return std::vector<AsmSource>{{"bad.tvs", std::move(text)}};
    };
    return {
        {"unknown mnemonic", one("nop\nfrob 1"), "bad.tvs:2: ", "unknown mnemonic 'frob'"},
        {"unknown system call", one("sys no_such_call 0"),
         "bad.tvs:1: ", "unknown system call 'no_such_call'"},
        {"undefined label", one("nop\n\njmp nowhere\nnop"),
         "bad.tvs:3: ", "undefined label 'nowhere'"},
        {"undefined label in a table", one("a: jtable a b"), "bad.tvs:1: ", "undefined label 'b'"},
        {"undefined label of a function", one(".function $f@GLOBAL = gone"),
         "bad.tvs:1: ", "undefined label 'gone'"},
        {"duplicate label", one("x: nop\nnop\nx: ret"),
         "bad.tvs:3: ", "duplicate label 'x' (first defined at bad.tvs:1)"},
        {"duplicate label across sources",
         {{"a.tvs", "x:"}, {"b.tvs", "nop\nx: nop"}},
         "b.tvs:2: ",
         "first defined at a.tvs:1"},
        {"missing operand", one("push"), "bad.tvs:1: ", "push takes 1 operand"},
        {"extra operand", one("ret 1"), "bad.tvs:1: ", "ret takes 0 operands"},
        {"bad integer", one("push 12x"), "bad.tvs:1: ", "bad integer '12x'"},
        {"bad float", one("fpush nan"), "bad.tvs:1: ", "bad floating literal 'nan'"},
        {"float out of range", one("fpush 1e39"), "bad.tvs:1: ", "out of range"},
        {"variable without sigil", one("load x"), "bad.tvs:1: ", "starts with # @ % or _"},
        {"bad variable type", one("load @x:long"), "bad.tvs:1: ", "bad variable type 'long'"},
        {"two increments", one("load ++@x++"), "bad.tvs:1: ", "two increments"},
        {"element without subscripts", one("eload @a"), "bad.tvs:1: ", "needs a subscript count"},
        {"subscripts on a plain load", one("load @a:int[1]"),
         "bad.tvs:1: ", "only to array-element instructions"},
        {"undeclared local", one(".function $f@GLOBAL\nlocals a:int\n.function $g@GLOBAL\nload _a"),
         "bad.tvs:4: ", "local _a is not declared"},
        {"local declared twice", one("params a:int a:str"), "bad.tvs:1: ", "declared twice"},
        {"bad type", one("locals int bool"), "bad.tvs:1: ", "bad type 'bool'"},
        {"bad jump target", one("jmp 12"), "bad.tvs:1: ", "bad jump target '12'"},
        {"bad function name", one("call fib 1"), "bad.tvs:1: ", "bad function name 'fib'"},
        {"int out of range", one("push 2147483648"), "bad.tvs:1: ", "does not fit in 32 bits"},
        {"hex out of range", one("push 0x100000000"), "bad.tvs:1: ", "does not fit in 32 bits"},
        {"line out of range", one("line 40000"), "bad.tvs:1: ", "does not fit in 16 bits"},
        {"argument count out of range", one("call $f@GLOBAL 32768"),
         "bad.tvs:1: ", "argument count: integer 32768 does not fit in 16 bits"},
        {"byte out of range", one(".byte 0x100"), "bad.tvs:1: ", "does not fit in 8 bits"},
        {"unknown event stem", one("spush event:nosuch"),
         "bad.tvs:1: ", "unknown event stem 'nosuch'"},
        {"unconvertible character", one("nop\ntext \"a😀\""),
         "bad.tvs:2: ", "character '😀' (U+1F600) has no Shift-JIS form"},
        {"unconvertible name", one("load @x😀"), "bad.tvs:1: ", "U+1F600"},
        {"invalid utf-8", one("text \"\xFF\""), "bad.tvs:1: ", "invalid UTF-8"},
        {"unknown escape", one("text \"\\q\""), "bad.tvs:1: ", "unknown escape \\q"},
        {"short hex escape", one("text \"\\x4\""), "bad.tvs:1: ", "\\x needs two hex digits"},
        {"unterminated string", one("text \"abc ; no end"), "bad.tvs:1: ", "unterminated string"},
        {"string too long", one("text \"" + std::string(65535, 'a') + "\""),
         "bad.tvs:1: ", "longer than 65535"},
        {"unknown directive", one(".origin 4"), "bad.tvs:1: ", "unknown directive '.origin'"},
        {"entry names no declared function", one(".entry $main@GLOBAL\nnop"),
         "bad.tvs:1: ", "names a function that no .function declares"},
        {"more read marks than the file may declare", one("nop\n.readmarks 65537"),
         "bad.tvs:2: ", ".readmarks 65537 is more than a compiled script of "},
        {"second entry", one(".entry none\n.entry none"),
         "bad.tvs:2: ", "second .entry (the first is at bad.tvs:1)"},
        {"error in the second source",
         {{"a.tvs", "nop"}, {"b.tvs", "nop\n\nbogus"}},
         "b.tvs:3: ",
         "unknown mnemonic 'bogus'"},
    };
}

TEST(AssemblerErrors, NameTheSourceLineAndTheFault) {
    for (const ErrorCase& c : error_cases()) {
        AsmResult r = assemble(c.sources);
        // Stops the test at the first row with a wrong place. A source that assembles without
        // error fails here too, since an empty string starts with none of the prefixes.
        ASSERT_TRUE(r.error.starts_with(c.prefix)) << c.label << ": " << r.error;
        // The search starts after the prefix, so the file name and line cannot match by accident.
        // A wrong wording is recorded and the loop goes on.
        EXPECT_NE(r.error.find(c.message, c.prefix.size()), std::string::npos)
            << c.label << ": " << r.error;
    }
}

TEST(AssemblerErrors, ReportOnlyTheFirstError) {
    AsmResult r = assemble({{"x.tvs", "nop\nfrob\nalso bad\njmp gone"}});
    EXPECT_EQ(r.error, "x.tvs:2: unknown mnemonic 'frob'");
    EXPECT_TRUE(r.image.code.empty());
}

} // namespace
} // namespace tovrel::test
