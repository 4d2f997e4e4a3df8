/*
 * Checks that disassembled text assembles back to the same file bytes. A written program goes from
 * text to image and round again, while generated images start as bytes, so they can hold broken
 * code that no ordinary source would give. RandomCode takes its choices from one seeded generator,
 * so the order of the draws decides what a seed produces.
 */
#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "code_bytes.h"
#include "vm/opcodes.h"
#include "vm/syscall_catalogue.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace tovrel::test {
namespace {

// Has a forward jump (jt done), backward jumps (jmp loop) and a jump table, so labels are needed
// on both sides of a jump.
const char* const kProgram =
    R"(; A small scene: counts down, shows a line per step, then jumps by table.
.entry $main@GLOBAL
.readmarks 12
.function $init@GLOBAL
    push 0
    set.pop #seen
    ret

.function $main@GLOBAL
    params count:int name:str
    locals i:int scale:float lines:str[]
    load _count
    set.pop _i
    fpush 0.5
    fset.pop _scale:float
loop:
    line 10
    load _i
    push 0
    le
    jt done
    text "残り"
    load _name:str
    control "c0x00ffffff"
    text.end
    load _i--
    pop
    load _i
    push 3
    mod
    jtable step0 step1 step2
step0:
    call.void $effect@GAME 0
    jmp loop
step1:
    spush event:start
    sys.void get_variable 1
    jmp loop
step2:
    push 1
    push 2
    eload _lines:str[2]
    sadd
    pop
    jmp loop
done:
    load -@score@GAME:float
    fpush -1.25e-3
    fmul
    ret

.function $effect@GAME
    target.all hit
    skip.target hit
    ret
hit:
    target.clear
    ret
)";

TEST(RoundTrip, HandWrittenProgramComesBackByteForByte) {
    AsmResult first = assemble({{"scene.tvs", kProgram}});
    ASSERT_EQ(first.error, "");
    std::string text = disassemble(first.image, true);
    // Everything the assembler writes has an instruction form.
    EXPECT_EQ(text.find(".byte"), std::string::npos) << text;
    AsmResult second = assemble({{"scene.dis", text}});
    ASSERT_EQ(second.error, "") << text;
    // file_bytes encodes with false for both images, so the scrambled flag is not part of this
    // comparison and needs its own check.
    EXPECT_EQ(file_bytes(second.image), file_bytes(first.image)) << text;
    EXPECT_TRUE(second.scrambled);
}

// Instructions with arbitrary operands, most of them well-formed, some not.
class RandomCode {
  public:
    explicit RandomCode(uint32_t seed) : rng_(seed) {}

    TvoImage image() {
        TvoImage image;
        CodeBytes code;
        int count = below(40);
        for (int i = 0; i < count; ++i) {
            if (below(8) == 0) {
                code.u8(static_cast<uint8_t>(rng_()));
            } else {
                instruction(code);
            }
        }
        image.code = code.get();
        // Cuts about a quarter of the streams to a strictly shorter length, 0 to 9 for 10 bytes,
        // which can split the last instruction.
        if (below(4) == 0 && !image.code.empty()) {
            image.code.resize(below(static_cast<int>(image.code.size())));
        }
        int functions = below(6);
        for (int i = 0; i < functions; ++i) {
            image.functions.push_back({static_cast<uint32_t>(rng_()), offset(image.code.size())});
        }
        image.entry = below(3) == 0 ? kNoEntry : offset(image.code.size());
        // Any count the loader takes from a file of this size.
        uint64_t most = std::max<uint64_t>(kReadMarksAnyFile, 8 * encode_tvo(image, false).size());
        // Drawn last because the limit depends on the encoded size of the image with its code and
        // functions in place. The + 1 lets the limit itself come up.
        image.read_marks = below(2) == 0 ? 0 : static_cast<uint32_t>(rng_() % (most + 1));
        return image;
    }

    TvoImage noise() {
        TvoImage image;
        image.code.resize(below(300));
        for (uint8_t& b : image.code) {
            b = static_cast<uint8_t>(rng_());
        }
        image.functions.push_back({static_cast<uint32_t>(rng_()), offset(image.code.size())});
        return image;
    }

    bool coin() { return below(2) == 0; }

  private:
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    // For 10 code bytes this mostly gives 0 to 11: inside the code, at its end or one past it.
    // About one in five is an arbitrary 32-bit value.
    uint32_t offset(size_t size) {
        return below(5) == 0 ? static_cast<uint32_t>(rng_())
                             : static_cast<uint32_t>(below(static_cast<int>(size) + 2));
    }

    int32_t jump() { return below(4) == 0 ? static_cast<int32_t>(rng_()) : below(61) - 30; }

    // The operands must match the opcode's layout. A layout without a case here would get a bare
    // opcode, and the bytes after it would be read as its operands.
    void instruction(CodeBytes& code) {
        const OpcodeInfo& info = kOpcodes[below(static_cast<int>(std::size(kOpcodes)))];
        code.op(info.code);
        switch (info.layout) {
        case OperandLayout::None:
            break;
        case OperandLayout::Int:
        case OperandLayout::Float:
            // Raw bits, so a float can be NaN or infinite. The text must still bring back the same
            // bits, though fpush refuses the word nan.
            code.u32(rng_());
            break;
        case OperandLayout::Rel:
            code.i32(jump());
            break;
        case OperandLayout::Str: {
            // The pair \x83\x5C ends in the byte of an ASCII backslash, and \x82 also comes
            // without a second byte, so quoting has to cope with both.
            static const std::string_view kPieces[] = {
                "a",    "\"",   "\\",   "\n",       "\x01",     "\x82\xA0", "\x83\x5C", "\xB1",
                "\x82", "\x80", "\xFD", "\x87\x40", "\xED\x40", " ",        ";"};
            std::string s;
            for (int n = below(6); n > 0; --n) {
                s += kPieces[below(static_cast<int>(std::size(kPieces)))];
            }
            // About one string in five lacks the closing NUL, and the round trip must not add it.
            if (below(5) != 0) {
                s += '\0';
            }
            code.str(s);
            break;
        }
        case OperandLayout::Var:
            code.var(static_cast<uint16_t>(rng_()), rng_(), static_cast<int16_t>(rng_()));
            break;
        case OperandLayout::Call:
            code.u32(rng_()).u32(below(6) == 0 ? rng_() : 0).u16(static_cast<uint16_t>(rng_()));
            break;
        case OperandLayout::Sys:
            code.u32(coin() ? syscall_hash(
                                  kSyscallNames[below(static_cast<int>(std::size(kSyscallNames)))])
                            : rng_())
                .u16(static_cast<uint16_t>(rng_()));
            break;
        case OperandLayout::Types: {
            int n = below(5);
            // About one in eight states a count of 0x8000 while only 0 to 4 type bytes follow, so
            // count and bytes disagree.
            code.u16(below(8) == 0 ? 0x8000 : static_cast<uint16_t>(n));
            for (int i = 0; i < n; ++i) {
                code.u8(static_cast<uint8_t>(below(8)));
            }
            break;
        }
        case OperandLayout::Line:
            code.u16(static_cast<uint16_t>(rng_()));
            break;
        case OperandLayout::Table: {
            int n = below(4);
            code.u16(static_cast<uint16_t>(n));
            for (int i = 0; i < n; ++i) {
                code.i32(jump());
            }
            break;
        }
        }
    }

    std::mt19937 rng_;
};

// A failed ASSERT returns from this helper only, so callers have to test HasFatalFailure to end
// their loops.
void expect_round_trip(const TvoImage& image, bool scrambled, uint32_t seed) {
    std::string text = disassemble(image, scrambled);
    AsmResult back = assemble({{"random.dis", text}});
    ASSERT_EQ(back.error, "") << "seed " << seed << "\n" << text;
    ASSERT_EQ(file_bytes(back.image), file_bytes(image)) << "seed " << seed << "\n" << text;
    ASSERT_EQ(back.scrambled, scrambled) << "seed " << seed;
}

TEST(RoundTrip, RandomInstructionStreamsComeBackByteForByte) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        RandomCode random(seed);
        TvoImage image = random.image();
        expect_round_trip(image, random.coin(), seed);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(RoundTrip, RandomBytesComeBackByteForByte) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        // Multiples of 7919 stay clear of the seeds 1 to 400 used above. Failures print the plain
        // seed: seed 3 means a generator started with 23757.
        RandomCode random(seed * 7919);
        expect_round_trip(random.noise(), false, seed);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace tovrel::test
