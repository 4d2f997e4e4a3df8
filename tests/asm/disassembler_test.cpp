/*
 * Builds images by hand and compares the text of disassemble() character for character. The first
 * test follows one image through header, labels, instructions and undecodable bytes. The second
 * lists operands that the usual notation cannot express, each with the raw form expected in its
 * place. The last checks how runs of raw bytes are split into lines. The exact text matters
 * because the assembler must be able to read it back to the same bytes.
 */
#include "asm/disassembler.h"
#include "code_bytes.h"
#include "vm/syscall_catalogue.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// Sets the code alone. With the other fields at their defaults and scrambled false the header
// comes out empty, so a test can compare just the instruction lines.
TvoImage image_of(const CodeBytes& code) {
    TvoImage image;
    image.code = code.get();
    return image;
}

// Labels are written only for offsets that something refers to and that start an instruction.
// Their names are the offset in hex: jf ends at 26, adds 10 and reaches 36, hence L0024.
TEST(Disassembler, WritesHeaderLabelsInstructionsAndRawBytes) {
    // The numbers beside the operands are the offsets where instructions start. The table's
    // entries end at 44 and 48, so -44 leads to 0 and -12 to 36, the table itself. The closing
    // push has two of its four operand bytes, so its opcode joins the unknown bytes before it on
    // one .byte line.
    TvoImage image = image_of(CodeBytes()
                                  .op(0x83A)
                                  .u16(3) // 0
                                  .op(0x800)
                                  .u32(0xFFFFFFFB) // 4
                                  .op(0x802)
                                  .var(0x60, 0x10, -2) // 10
                                  .op(0x82E)
                                  .u32(10) // 20, to 36
                                  .op(0x834)
                                  .u32(syscall_hash("get_variable"))
                                  .u16(1)    // 26
                                  .op(0x82B) // 34
                                  .op(0x850)
                                  .u16(2)
                                  .i32(-44)
                                  .i32(-12) // 36, to 0 and 36
                                  .u8(0xFF)
                                  .u8(0xFF) // unknown opcode
                                  .op(0x800)
                                  .u8(5)
                                  .u8(5)); // cut off
    image.entry = 10;
    image.read_marks = 3;
    // Offset 26 is the start of sys and gets a label. Offset 5 lies inside the operand of push,
    // which spans 4 to 10, so it stays a plain number.
    image.functions = {{0xAAAA0001, 26}, {0xAAAA0002, 5}};
    EXPECT_EQ(disassemble(image, true), ".entry L000A\n"
                                        ".readmarks 3\n"
                                        ".scrambled\n"
                                        ".function ${0xAAAA0001} = L001A\n"
                                        ".function ${0xAAAA0002} = 5\n"
                                        "\n"
                                        "L0000:\n"
                                        "    line 3\n"
                                        "    push -5\n"
                                        "L000A:\n"
                                        "    load _{0x00000010}:int/-2\n"
                                        "    jf L0024\n"
                                        "L001A:\n"
                                        "    sys get_variable 1\n"
                                        "    ret\n"
                                        "L0024:\n"
                                        "    jtable L0000 L0024\n"
                                        "    .byte 0xFF 0xFF 0x00 0x08 0x05 0x05\n");
}

// Each fallback keeps bits that the usual form would lose. A string without a final NUL needs
// raw:, since the quoted form adds one. A jump of -2 ends at 6 and leads to 4, inside its own
// operand, where no label can stand. A call whose second word is not zero becomes .byte, because
// the call notation has no place for that word and the assembler writes 0. An element instruction
// without a subscript count needs var:, as the assembler refuses it otherwise.
TEST(Disassembler, FallsBackWhereTheUsualFormDoesNotRoundTrip) {
    struct Case {
        const char* label;
        // The flags 0x1A2B show the usual variable form in full: 0x1800 is three subscripts, 0x200
        // str, 0x20 the @ sigil, 0x08 the minus and 3 the trailing ++.
        CodeBytes code;
        std::string text; // the lines after the empty header
    } cases[] = {
        {"string without its nul", CodeBytes().op(0x801).str({"a\0b", 3}),
         "    spush raw:\"a\\x00b\"\n"},
        {"empty string operand", CodeBytes().op(0x801).str(""), "    spush raw:\"\"\n"},
        {"shift-jis text, escapes and a lone lead byte",
         CodeBytes().op(0x840).str({"\x83\x5C\xB1\"\\\n\x01\x82\0", 9}),
         "    text \"ソｱ\\\"\\\\\\n\\x01\\x82\"\n"},
        {"nan and shortest floats", CodeBytes().op(0x803).u32(0x7FC00001).op(0x803).u32(0x3DCCCCCD),
         "    fpush raw:0x7FC00001\n    fpush 0.1\n"},
        {"jump outside the code", CodeBytes().op(0x82C).u32(100), "    jmp rel:100\n"},
        {"jump into an operand", CodeBytes().op(0x82C).u32(0xFFFFFFFE), "    jmp rel:-2\n"},
        {"call with a filled cache stays whole",
         CodeBytes().op(0x80F).u32(1).u32(2).u16(0).op(0x82B),
         "    .byte 0x0F 0x08 0x01 0x00 0x00 0x00 0x02 0x00 0x00 0x00 0x00 0x00\n    ret\n"},
        {"negative type count", CodeBytes().op(0x836).u16(0xFFFF),
         "    .byte 0x36 0x08 0xFF 0xFF\n"},
        {"raw type bytes", CodeBytes().op(0x829).u16(2).u8(9).u8(5), "    locals type:9 str[]\n"},
        {"storage class without a sigil", CodeBytes().op(0x802).var(0x00A0, 7, 0),
         "    load var:0x00A0:0x00000007:0\n"},
        {"element instruction without subscripts", CodeBytes().op(0x837).var(0x0020, 7, 1),
         "    eload var:0x0020:0x00000007:1\n"},
        {"element instruction", CodeBytes().op(0x837).var(0x1A2B, 7, 0),
         "    eload -@{0x00000007}++:str[3]\n"},
        {"uncatalogued system call", CodeBytes().op(0x835).u32(0xDEADBEEF).u16(0xFFFF),
         "    sys.void {0xDEADBEEF} -1\n"},
        {"call", CodeBytes().op(0x810).u32(0x1234ABCD).u32(0).u16(2),
         "    call.void ${0x1234ABCD} 2\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(disassemble(image_of(c.code), false), c.text) << c.label;
    }
}

// A label can only stand between lines, so the one at 3 cuts the run after three bytes. The 17
// bytes left are written 16 to a line, with one over.
TEST(Disassembler, SplitsRawBytesAtLabelsAndLabelsTheEnd) {
    CodeBytes code;
    for (int i = 0; i < 20; ++i) {
        code.u8(0xEE);
    }
    TvoImage image = image_of(code);
    // Offset 20 equals the code size. It names no byte, but it still gets a label, L0014, after
    // the last line.
    image.functions = {{1, 3}, {2, 20}};
    EXPECT_EQ(disassemble(image, false),
              ".function ${0x00000001} = L0003\n"
              ".function ${0x00000002} = L0014\n"
              "\n"
              "    .byte 0xEE 0xEE 0xEE\n"
              "L0003:\n"
              "    .byte 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE 0xEE "
              "0xEE 0xEE\n"
              "    .byte 0xEE\n"
              "L0014:\n");
}

} // namespace
} // namespace tovrel::test
