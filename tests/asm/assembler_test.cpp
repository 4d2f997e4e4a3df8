/*
 * Assembles short sources and compares the image with bytes built by hand through CodeBytes.
 * code_cases() covers the encoding of instructions and operands, one group per case, and a single
 * test walks that table. The other tests look at what surrounds the code: the function table, the
 * entry point, read marks, the scrambled flag and how several sources join into one image. Each
 * test first requires an empty error, since the image means nothing after a failure.
 */
#include "asm/assembler.h"
#include "code_bytes.h"
#include "vm/event_names.h"
#include "vm/syscall_catalogue.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// Shorthand for the tests that need one source; the name t.tvs would show up only in an error
// message.
AsmResult assemble_one(const std::string& text) {
    return assemble({{"t.tvs", text}});
}

struct CodeCase {
    const char* label;
    std::string source;
    // Opcodes are two bytes, low byte first. Strings that hold a NUL are given with an explicit
    // length, because a string_view made from a bare literal stops at the first NUL.
    CodeBytes code;
};

// The flags word of a variable operand is a sum of fields. The sigil adds 0, 0x20, 0x40 or 0x60,
// the type adds its number times 0x100, an increment adds 1 to 4, a unary operator adds 0x08, 0x10
// or 0x18, and a subscript count adds its number times 0x800. So -@a++:float is 0x100 + 0x20 +
// 0x08 + 3 = 0x12B, and @a:float[2] is 0x1000 + 0x100 + 0x20 = 0x1120. A name without a group is
// hashed with @GLOBAL added.
std::vector<CodeCase> code_cases() {
    // The NUL is appended as a character of its own because a quoted string operand counts its
    // terminator in the length.
    const std::string start = std::string(find_event("start")->name) + '\0';
    // In the label case jmp ends at byte 6 and fwd is 8, giving 2; jt ends at 14 and top is 0,
    // giving -14, or 0xFFFFFFF2. In the jump table the entries end at 8, 12, 16 and 20, with a at
    // 20 and b at 22, giving 12, 10 and 4. Parameters take slots from -2 downward and locals from
    // 0 upward. An unnamed local uses up a slot, and a second locals line goes on counting, so z
    // gets 3. An explicit hint such as /9 overrides the slot.
    return {
        {"no operands", "add\nret\nnop3", CodeBytes().op(0x118).op(0x82B).op(0x1A9)},
        {"integers", "push 5\npush -1\npush 0xFFFFFFFF\npush -2147483648\npush 0x7fffffff",
         CodeBytes()
             .op(0x800)
             .u32(5)
             .op(0x800)
             .u32(0xFFFFFFFF)
             .op(0x800)
             .u32(0xFFFFFFFF)
             .op(0x800)
             .u32(0x80000000)
             .op(0x800)
             .u32(0x7FFFFFFF)},
        {"floats", "fpush 1.5\nfpush -2\nfpush 1e3\nfpush 0.1\nfpush raw:0x7FC00001\nfpush -0",
         CodeBytes()
             .op(0x803)
             .u32(0x3FC00000)
             .op(0x803)
             .u32(0xC0000000)
             .op(0x803)
             .u32(0x447A0000)
             .op(0x803)
             .u32(0x3DCCCCCD)
             .op(0x803)
             .u32(0x7FC00001)
             .op(0x803)
             .u32(0x80000000)},
        {"ascii string", "spush \"ab c;d\" ; comment", CodeBytes().op(0x801).str({"ab c;d\0", 7})},
        {"japanese text as shift-jis", "text \"こんにちは\"\ntext.end",
         CodeBytes().op(0x840).str({"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\0", 11}).op(0x841)},
        {"trail byte that is a backslash", "text \"ソ表\"",
         CodeBytes().op(0x840).str({"\x83\x5C\x95\x5C\0", 5})},
        {"escapes", R"(control "\n\t\r\\\"\x82\xA0\x00")",
         CodeBytes().op(0x842).str({"\n\t\r\\\"\x82\xA0\0\0", 9})},
        {"raw string has no added nul", R"(spush raw:"a\x00b")",
         CodeBytes().op(0x801).str({"a\0b", 3})},
        {"empty strings", "spush \"\"\nspush raw:\"\"",
         CodeBytes().op(0x801).str({"\0", 1}).op(0x801).str("")},
        {"event name", "spush event:start", CodeBytes().op(0x801).str(start)},
        {"every sigil", "load #a\nload @a\nload %a\nload _a/5",
         CodeBytes()
             .op(0x802)
             .var(0x0000, "#a@GLOBAL")
             .op(0x802)
             .var(0x0020, "@a@GLOBAL")
             .op(0x802)
             .var(0x0040, "%a@GLOBAL")
             .op(0x802)
             .var(0x0060, "_a@GLOBAL", 5)},
        {"types",
         "load @a:int\nfset @a:float\nsset @a:str\niaset @a:int[]\nfaset @a:float[]\nsaset "
         "@a:str[]",
         CodeBytes()
             .op(0x802)
             .var(0x0020, "@a@GLOBAL")
             .op(0x1B1)
             .var(0x0120, "@a@GLOBAL")
             .op(0x1B2)
             .var(0x0220, "@a@GLOBAL")
             .op(0x1B3)
             .var(0x0320, "@a@GLOBAL")
             .op(0x1B4)
             .var(0x0420, "@a@GLOBAL")
             .op(0x1B5)
             .var(0x0520, "@a@GLOBAL")},
        {"increments", "load ++@a\nload --@a\nload @a++\nload @a--",
         CodeBytes()
             .op(0x802)
             .var(0x0021, "@a@GLOBAL")
             .op(0x802)
             .var(0x0022, "@a@GLOBAL")
             .op(0x802)
             .var(0x0023, "@a@GLOBAL")
             .op(0x802)
             .var(0x0024, "@a@GLOBAL")},
        {"unary operators",
         "load -@a\nload !@a\nload ~@a\nload ~--@a\nload -@a++:float\nload -++%x:str/3",
         CodeBytes()
             .op(0x802)
             .var(0x0028, "@a@GLOBAL")
             .op(0x802)
             .var(0x0030, "@a@GLOBAL")
             .op(0x802)
             .var(0x0038, "@a@GLOBAL")
             .op(0x802)
             .var(0x003A, "@a@GLOBAL")
             .op(0x802)
             .var(0x012B, "@a@GLOBAL")
             .op(0x802)
             .var(0x0249, "%x@GLOBAL", 3)},
        {"element subscripts", "eload @a:float[2]\neset #a:str[3]\neaddset.pop _a:int[1]/4",
         CodeBytes()
             .op(0x837)
             .var(0x1120, "@a@GLOBAL")
             .op(0x270)
             .var(0x1A00, "#a@GLOBAL")
             .op(0x2F0)
             .var(0x0860, "_a@GLOBAL", 4)},
        {"groups, hashes, hints and raw flags",
         "load @score@GAME/7\nload @{0x1234ABCD}:str\nload #名前\nload var:0xFFFF:0x1:-1",
         CodeBytes()
             .op(0x802)
             .var(0x0020, "@score@GAME", 7)
             .op(0x802)
             .var(0x0220, 0x1234ABCD, 0)
             .op(0x802)
             .var(0x0000, "#\x96\xBC\x91\x4F@GLOBAL")
             .op(0x802)
             .var(0xFFFF, 1, -1)},
        {"local slots",
         ".function $f@GLOBAL\nparams a:int b:str\nlocals x:int float y:str\nlocals z:int\n"
         "load _a\nload _b\nload _x\nload _y:str\nload _z\nload _a@GLOBAL\nload _a/9\n"
         ".function $g@GLOBAL\nlocals a:int\nload _a",
         CodeBytes()
             .op(0x836)
             .u16(2)
             .u8(0)
             .u8(2)
             .op(0x829)
             .u16(3)
             .u8(0)
             .u8(1)
             .u8(2)
             .op(0x829)
             .u16(1)
             .u8(0)
             .op(0x802)
             .var(0x60, "_a@GLOBAL", -2)
             .op(0x802)
             .var(0x60, "_b@GLOBAL", -3)
             .op(0x802)
             .var(0x60, "_x@GLOBAL", 0)
             .op(0x802)
             .var(0x260, "_y@GLOBAL", 2)
             .op(0x802)
             .var(0x60, "_z@GLOBAL", 3)
             .op(0x802)
             .var(0x60, "_a@GLOBAL", -2)
             .op(0x802)
             .var(0x60, "_a@GLOBAL", 9)
             .op(0x829)
             .u16(1)
             .u8(0)
             .op(0x802)
             .var(0x60, "_a@GLOBAL", 0)},
        {"type lists", "params int float str int[] float[] str[] type:9 type:int\nlocals",
         CodeBytes().op(0x836).u16(8).u8(0).u8(1).u8(2).u8(3).u8(4).u8(5).u8(9).u8(0).op(0x829).u16(
             0)},
        // Offsets count from the end of the operand that holds them.
        {"labels forward and backward", "top: jmp fwd\nnop\nfwd: jt top\njf fwd\nend:",
         CodeBytes()
             .op(0x82C)
             .u32(2)
             .op(0x191)
             .op(0x82D)
             .u32(0xFFFFFFF2)
             .op(0x82E)
             .u32(0xFFFFFFF4)},
        {"label alone on a line", "a:\n\nb:\ncase a\ncase.ge b",
         CodeBytes().op(0x831).u32(0xFFFFFFFA).op(0x839).u32(0xFFFFFFF4)},
        // Each table entry counts from its own end.
        {"jump table", "jtable a b a rel:-3\na: nop\nb: ret",
         CodeBytes().op(0x850).u16(4).u32(12).u32(10).u32(4).u32(0xFFFFFFFD).op(0x191).op(0x82B)},
        {"raw jump offset", "jmp rel:-6\ntarget.all rel:0x10",
         CodeBytes().op(0x82C).u32(0xFFFFFFFA).op(0x843).u32(16)},
        {"calls", "call $fib@GLOBAL 1\ncall.void ${0x1234ABCD} 0\ncall $名前@GAME -1",
         CodeBytes()
             .op(0x80F)
             .u32(name_hash("$fib@GLOBAL"))
             .u32(0)
             .u16(1)
             .op(0x810)
             .u32(0x1234ABCD)
             .u32(0)
             .u16(0)
             .op(0x80F)
             .u32(name_hash("$\x96\xBC\x91\x4F@GAME"))
             .u32(0)
             .u16(0xFFFF)},
        {"system calls", "sys get_variable 1\nsys.void {0xDEADBEEF} 2",
         CodeBytes()
             .op(0x834)
             .u32(syscall_hash("get_variable"))
             .u16(1)
             .op(0x835)
             .u32(0xDEADBEEF)
             .u16(2)},
        {"line numbers", "line 12\nline 0xFFFF",
         CodeBytes().op(0x83A).u16(12).op(0x83A).u16(0xFFFF)},
        {"raw bytes", ".byte 0x12 0x34 255 0", CodeBytes().u8(0x12).u8(0x34).u8(0xFF).u8(0)},
    };
}

TEST(Assembler, EncodesEachCaseToItsExactBytes) {
    for (const CodeCase& c : code_cases()) {
        AsmResult r = assemble_one(c.source);
        // Checked before the bytes so that a failure prints the assembler's message instead of a
        // byte mismatch.
        ASSERT_EQ(r.error, "") << c.label;
        EXPECT_EQ(r.image.code, c.code.get()) << c.label;
    }
}

// The table's system call case takes its expected value from syscall_hash(); this one uses
// name_hash() on the full name, which ties the two functions together.
TEST(Assembler, SystemCallHashIsTheQualifiedNameHash) {
    AsmResult r = assemble_one("sys string_hash 1");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.image.code,
              CodeBytes().op(0x834).u32(name_hash("$string_hash@TOVREL")).u16(1).get());
}

// The entry names $main before its .function line, so it must be resolved after the declaration
// has been read. Each ret and nop takes two bytes: $init covers 0 to 2, $main 2 to 6, and tail
// lands on 6.
TEST(Assembler, FunctionTableEntryAndReadMarks) {
    AsmResult r = assemble_one(".entry $main@GLOBAL\n"
                               ".readmarks 40\n"
                               ".function $init@GLOBAL\n"
                               "    ret\n"
                               ".function $main@GLOBAL\n"
                               "    nop\n"
                               "    ret\n"
                               ".function ${0x1234ABCD} = tail\n"
                               ".function ${0x0BADF00D} = 0x20\n"
                               "tail: ret\n");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.image.entry, 2u);
    EXPECT_EQ(r.image.read_marks, 40u);
    // Entries keep the order of their directives and are not sorted by hash: 0xB1BB8ADC stands
    // ahead of 0x1234ABCD.
    ASSERT_EQ(r.image.functions.size(), 4u);
    // A literal number, so a change in name_hash() itself fails here; a comparison that calls
    // name_hash() for the expected value could not notice it.
    EXPECT_EQ(r.image.functions[0].hash, 0xB1BB8ADCu); // "$init@GLOBAL"
    EXPECT_EQ(r.image.functions[0].offset, 0u);
    EXPECT_EQ(r.image.functions[1].hash, name_hash("$main@GLOBAL"));
    EXPECT_EQ(r.image.functions[1].offset, 2u);
    EXPECT_EQ(r.image.functions[2].hash, 0x1234ABCDu);
    EXPECT_EQ(r.image.functions[2].offset, 6u);
    EXPECT_EQ(r.image.functions[3].hash, 0x0BADF00Du);
    // A numeric offset is taken as written. Here 0x20 lies beyond the 8 bytes of code and is still
    // accepted.
    EXPECT_EQ(r.image.functions[3].offset, 0x20u);
    EXPECT_FALSE(r.scrambled);
}

// A missing directive and "none" both give kNoEntry. A label gives its offset, a number is kept
// even past the end of the code, and a function reference takes the offset declared for that
// function, 4 in the last case.
TEST(Assembler, EntryForms) {
    struct Case {
        const char* source;
        uint32_t entry;
    } cases[] = {
        {"nop", kNoEntry},
        {".entry none\nnop", kNoEntry},
        {"nop\nhere: nop\n.entry here", 2},
        {".entry 7\nnop", 7},
        {".function ${0x10} = 4\n.entry ${0x10}", 4},
    };
    for (const Case& c : cases) {
        AsmResult r = assemble_one(c.source);
        ASSERT_EQ(r.error, "") << c.source;
        EXPECT_EQ(r.image.entry, c.entry) << c.source;
    }
}

// Code runs on from one source to the next with one set of labels, but parameter names end at the
// next .function, so b.tvs must give the slot of _n itself as /-2. The second source also opens
// with a UTF-8 byte order mark, which must not become part of its first directive.
TEST(Assembler, SourcesFollowOneAnotherAndShareLabels) {
    AsmResult r = assemble({{"a.tvs", ".function $a@GLOBAL\nparams n:int\njmp end\n.scrambled"},
                            {"b.tvs", "\xEF\xBB\xBF.function $b@GLOBAL\nload _n/-2\nend: ret"}});
    ASSERT_EQ(r.error, "");
    // The directive is the last line of the first source, without a newline after it, and holds
    // for the whole result.
    EXPECT_TRUE(r.scrambled);
    // params takes 5 bytes and jmp ends at 11. The load in b.tvs fills 10 bytes, so end is 21 and
    // the stored offset is 21 - 11 = 10.
    EXPECT_EQ(r.image.code, CodeBytes()
                                .op(0x836)
                                .u16(1)
                                .u8(0)
                                .op(0x82C)
                                .u32(10)
                                .op(0x802)
                                .var(0x60, "_n@GLOBAL", -2)
                                .op(0x82B)
                                .get());
    ASSERT_EQ(r.image.functions.size(), 2u);
    // $b starts where the code of a.tvs stops, so offsets count from the start of the joined code
    // and not from that of each source.
    EXPECT_EQ(r.image.functions[1].offset, 11u);
}

} // namespace
} // namespace tovrel::test
