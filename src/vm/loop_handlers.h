// The dispatch loop's handlers and how an instruction is given one.
//
// Each code offset remembers the handler chosen when an instruction first ran
// there. The choice looks only at bytes the loop never rewrites (opcodes,
// variable flags and names, constants, jump distances), so it holds for every
// later run at that offset. Besides one handler per opcode there are fused
// ones for common sequences, and jumps and parameter checks whose operands were
// found sound (a target inside the code; kinds listed inside it, each a known one).
#pragma once

#include "vm/opcodes.h"
#include "vm/var_flags.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tovrel {

// clang-format off
// An integer from a constant, an integer local, an integer local stepped by ++
// or --, or a hinted integer global, taken at once by what follows: pushed, an
// add or sub with the entry below, a constant and add or sub, a constant and a
// compare with a conditional jump, a compare with the entry below and a
// conditional jump, or an assignment to an integer local or global.
#define TOVREL_FUSED_FROM(X, producer)                                                             \
    X(producer##Push) X(producer##Arith) X(producer##KArith) X(producer##KCmpJump)                 \
    X(producer##CmpJump) X(producer##SetLocal) X(producer##SetGlobal)

// Decode first: a zeroed table means "not chosen yet". The two shared handlers
// (Assign, Element) take the assignments and element instructions without a
// fast path.
#define TOVREL_HANDLERS(X)                                                                         \
    X(Decode) X(Invalid) X(Assign) X(Element)                                                      \
    X(Mul) X(FMul) X(Div) X(FDiv) X(Mod) X(Add) X(FAdd) X(SAdd) X(Sub) X(FSub) X(Shr) X(Shl)       \
    X(Le) X(FLe) X(SLe) X(Lt) X(FLt) X(SLt) X(Ge) X(FGe) X(SGe) X(Gt) X(FGt) X(SGt)                \
    X(Eq) X(FEq) X(SEq) X(IaEq) X(FaEq) X(SaEq) X(Ne) X(FNe) X(SNe) X(IaNe) X(FaNe) X(SaNe)        \
    X(Xor) X(LAnd) X(LOr) X(And) X(Or) X(LNot) X(Nop) X(Nop2) X(Nop3) X(Not) X(Neg) X(FNeg)        \
    X(SetIPop) X(SetSPop) X(AddSet) X(AddSetPop) X(SubSet) X(SubSetPop)                            \
    X(PushInt) X(PushStr) X(Load) X(PushFloat) X(Call) X(CallVoid) X(Locals) X(Ret)                \
    X(Jmp) X(Jt) X(Jf) X(Pop) X(Switch) X(CaseEq) X(CaseGt) X(CaseLt) X(Sys) X(SysVoid)            \
    X(Params) X(LoadElem) X(CaseLe) X(CaseGe) X(Line) X(TargetA) X(TargetC) X(TargetB)             \
    X(ToInt) X(ToFloat) X(Text) X(TextEnd) X(Control) X(TargetAll) X(TargetClear)                  \
    X(SkipTarget) X(Skip) X(CleanupTarget) X(JumpTable)                                            \
    X(JmpIn) X(JtIn) X(JfIn) X(CmpJump) X(SAddInPlace) X(ParamsIn)                                             \
    X(ConstArith) X(ConstKArith) X(ConstKCmpJump) X(ConstCmpJump) X(ConstSetLocal)                 \
    X(ConstSetGlobal)                                                                              \
    TOVREL_FUSED_FROM(X, Local) TOVREL_FUSED_FROM(X, LocalStep) TOVREL_FUSED_FROM(X, Global)       \
    X(LocalIncLtJt) X(LocalAddLocal)
// clang-format on

enum class Handler : uint8_t {
#define TOVREL_ENUMERATOR(name) name,
    TOVREL_HANDLERS(TOVREL_ENUMERATOR)
#undef TOVREL_ENUMERATOR
};

namespace detail {

constexpr std::string_view kHandlerNames[] = {
#define TOVREL_NAME(name) #name,
    TOVREL_HANDLERS(TOVREL_NAME)
#undef TOVREL_NAME
};

// The handler of the same name; the two shared ones by their opcode ranges.
constexpr Handler handler_of(std::string_view name, uint16_t code) {
    for (size_t i = 0; i < std::size(kHandlerNames); ++i) {
        if (kHandlerNames[i] == name) {
            return static_cast<Handler>(i);
        }
    }
    if (code >= 0x1B0 && code <= 0x260) {
        return Handler::Assign;
    }
    if (code >= 0x270 && code <= 0x320) {
        return Handler::Element;
    }
    return Handler::Invalid;
}

constexpr Handler kHandlerOf[] = {
#define OP(code, name, mnemonic, layout) handler_of(#name, code),
#include "vm/opcodes.def"
#undef OP
};
static_assert(std::size(kHandlerOf) == std::size(kOpcodes));

constexpr bool every_opcode_handled() {
    for (Handler h : kHandlerOf) {
        if (h == Handler::Invalid || h == Handler::Decode) {
            return false;
        }
    }
    return true;
}
static_assert(every_opcode_handled(), "an opcode without a handler in the dispatch loop");

} // namespace detail

inline constexpr size_t kOpcodeSpan = 0x851;

// Per opcode: its own handler and its fixed operand bytes; codes outside the
// set have the handler Invalid.
struct Decoded {
    Handler handler = Handler::Invalid;
    uint8_t operand_bytes = 0;
};

inline constexpr std::array<Decoded, kOpcodeSpan> kDecode = [] {
    std::array<Decoded, kOpcodeSpan> table;
    table.fill(Decoded{});
    for (size_t i = 0; i < std::size(kOpcodes); ++i) {
        table[kOpcodes[i].code] = {detail::kHandlerOf[i],
                                   static_cast<uint8_t>(fixed_operand_size(kOpcodes[i].layout))};
    }
    return table;
}();

// Variable operands the fused handlers take: integer and string locals and
// integer globals, without a step or unary operator.
inline constexpr uint16_t kLocalIntFlags = encode_var_flags({.storage = StorageClass::Local});
inline constexpr uint16_t kLocalStringFlags =
    encode_var_flags({.storage = StorageClass::Local, .kind = ValueKind::String});
inline constexpr uint16_t kGlobalIntFlags = encode_var_flags({.storage = StorageClass::Global});

inline Decoded decoded_of(uint16_t op) {
    return op < kOpcodeSpan ? kDecode[op] : Decoded{};
}

// The handler for the instruction at pc, whose opcode and fixed operands lie
// inside the code.
Handler choose_handler(const uint8_t* code, uint32_t size, uint32_t pc);

} // namespace tovrel
