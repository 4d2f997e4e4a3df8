/*
 * Chooses the handler for one instruction by looking at the instructions that follow it, so that a
 * common sequence can be run by a single handler. choose_handler switches on the opcode; for
 * integer pushes and loads it names a producer, asks consumer_at what uses the value and reads the
 * pair from a table. CodeView keeps the look-ahead inside the code. Where a sequence or a range
 * does not fit, the opcode's own handler is the answer.
 */
#include "base/le.h"
#include "vm/loop_handlers.h"

namespace tovrel {
namespace {

constexpr uint16_t op_code(Opcode op) {
    return static_cast<uint16_t>(op);
}

enum Producer { kConst, kLocal, kLocalStep, kGlobal };
enum Consumer { kPush, kArith, kKArith, kKCmpJump, kCmpJump, kSetLocal, kSetGlobal };

// Rows follow Producer and columns follow Consumer, so a change to either enum must be made here
// in the same order. The constant row is written out because its first entry is the plain PushInt.
constexpr Handler kFused[4][7] = {
    {Handler::PushInt, Handler::ConstArith, Handler::ConstKArith, Handler::ConstKCmpJump,
     Handler::ConstCmpJump, Handler::ConstSetLocal, Handler::ConstSetGlobal},
#define TOVREL_ROW(p)                                                                              \
    {Handler::p##Push,    Handler::p##Arith,    Handler::p##KArith,   Handler::p##KCmpJump,        \
     Handler::p##CmpJump, Handler::p##SetLocal, Handler::p##SetGlobal},
    TOVREL_ROW(Local) TOVREL_ROW(LocalStep) TOVREL_ROW(Global)
#undef TOVREL_ROW
};

bool is_int_compare(uint16_t op) {
    return op == op_code(Opcode::Le) || op == op_code(Opcode::Lt) || op == op_code(Opcode::Ge) ||
           op == op_code(Opcode::Gt) || op == op_code(Opcode::Eq) || op == op_code(Opcode::Ne);
}

struct CodeView {
    const uint8_t* code;
    uint32_t size;

    // The opcode at pc when the instruction there lies inside the code with its
    // fixed operands, else 0 (no instruction has that code).
    uint16_t op_at(uint64_t pc) const {
        // pc is 64 bits wide, so the sum cannot wrap round for code near the 32-bit limit.
        if (pc + 2 > size) {
            return 0;
        }
        uint16_t op = load_u16le(code + pc);
        return pc + 2 + decoded_of(op).operand_bytes <= size ? op : 0;
    }
    // Whether the jump at pc (a jmp, jt or jf inside the code) lands inside the code.
    bool lands_inside(uint64_t pc) const {
        // The offset counts from the end of the six-byte jump: at 100 with offset -20 the target
        // is 86. A target equal to size, just past the last byte, is accepted.
        int64_t target = static_cast<int64_t>(pc) + 6 + load_i32le(code + pc + 2);
        return target >= 0 && target <= size;
    }
    bool conditional_jump_at(uint64_t pc) const {
        uint16_t op = op_at(pc);
        return (op == op_code(Opcode::Jt) || op == op_code(Opcode::Jf)) && lands_inside(pc);
    }
    // Reads without a range check, so the instruction at pc must already be known to lie inside
    // the code.
    uint16_t flags_at(uint64_t pc) const { return load_u16le(code + pc + 2); }
};

// What follows an integer producer ending at after.
Consumer consumer_at(const CodeView& v, uint64_t after) {
    uint16_t op = v.op_at(after);
    if (op == op_code(Opcode::Add) || op == op_code(Opcode::Sub)) {
        return kArith;
    }
    // A comparison is two bytes long, so its jump is expected at after + 2. Without a jump that
    // lands inside the code, the producer only pushes.
    if (is_int_compare(op) && v.conditional_jump_at(after + 2)) {
        return kCmpJump;
    }
    if (op == op_code(Opcode::SetIPop) || op == op_code(Opcode::AddSetPop) ||
        op == op_code(Opcode::SubSetPop)) {
        // Only plain integer locals and globals have a fused store; a store with other flags
        // leaves the producer to push on its own.
        uint16_t flags = v.flags_at(after);
        if (flags == kLocalIntFlags) {
            return kSetLocal;
        }
        if (flags == kGlobalIntFlags) {
            return kSetGlobal;
        }
        return kPush;
    }
    // An integer push takes six bytes. With after at 20, the push is at 20, the operation at 26
    // and a conditional jump at 28.
    if (op == op_code(Opcode::PushInt)) {
        uint16_t second = v.op_at(after + 6);
        if (second == op_code(Opcode::Add) || second == op_code(Opcode::Sub)) {
            return kKArith;
        }
        if (is_int_compare(second) && v.conditional_jump_at(after + 8)) {
            return kKCmpJump;
        }
    }
    return kPush;
}

} // namespace

// The instruction at pc must itself lie inside the code, since its opcode is read unchecked; only
// what follows it is tested here.
Handler choose_handler(const uint8_t* code, uint32_t size, uint32_t pc) {
    CodeView v{code, size};
    uint16_t op = load_u16le(code + pc);
    Handler own = decoded_of(op).handler;
    switch (static_cast<Opcode>(op)) {
    case Opcode::Jmp:
        return v.lands_inside(pc) ? Handler::JmpIn : own;
    case Opcode::Jt:
        return v.lands_inside(pc) ? Handler::JtIn : own;
    case Opcode::Jf:
        return v.lands_inside(pc) ? Handler::JfIn : own;
    case Opcode::SAdd:
        // A string sum stored at once in a local variable gets the in-place handler; a store to
        // other storage does not.
        if (v.op_at(pc + 2) == op_code(Opcode::SetSPop) &&
            decode_var_flags(v.flags_at(pc + 2)).storage == StorageClass::Local) {
            return Handler::SAddInPlace;
        }
        return own;
    case Opcode::Params: {
        auto m = static_cast<int16_t>(load_u16le(code + pc + 2));
        // One kind byte per parameter follows the four-byte head. With m = 3 at pc 50 these are
        // bytes 54 to 56, so size must be at least 57. A negative count keeps the opcode's own
        // handler.
        if (m < 0 || uint64_t{pc} + 4 + static_cast<uint32_t>(m) > size) {
            return own;
        }
        for (int i = 0; i < m; ++i) {
            // A byte above the last value kind also falls back, so ParamsIn is chosen only when
            // each kind byte is in range.
            if (code[pc + 4 + i] > static_cast<uint8_t>(ValueKind::StringArray)) {
                return own;
            }
        }
        return Handler::ParamsIn;
    }
    case Opcode::PushInt:
        return kFused[kConst][consumer_at(v, pc + 6)];
    case Opcode::Load: {
        uint16_t flags = v.flags_at(pc);
        uint16_t mode = flags & 7u;
        // The two halves of a counted loop: "load ++_i, push n, lt, jt" and
        // "load _i, addset.pop _s" over integer locals.
        if (flags == (kLocalIntFlags | static_cast<uint16_t>(IncMode::PreInc)) &&
            v.op_at(pc + 10) == op_code(Opcode::PushInt) &&
            v.op_at(pc + 16) == op_code(Opcode::Lt) && v.conditional_jump_at(pc + 18) &&
            v.op_at(pc + 18) == op_code(Opcode::Jt)) {
            return Handler::LocalIncLtJt;
        }
        if (flags == kLocalIntFlags && v.op_at(pc + 10) == op_code(Opcode::AddSetPop) &&
            v.flags_at(pc + 10) == kLocalIntFlags) {
            return Handler::LocalAddLocal;
        }
        // The low three bits hold the step mode: 0 is a plain load, 1 to 4 use the LocalStep row,
        // and higher values keep the own handler. A global load is fused only when its flags match
        // exactly, so one with a step is not.
        if ((flags & ~7u) == kLocalIntFlags && mode <= 4) {
            return kFused[mode == 0 ? kLocal : kLocalStep][consumer_at(v, pc + 10)];
        }
        if (flags == kGlobalIntFlags) {
            return kFused[kGlobal][consumer_at(v, pc + 10)];
        }
        return own;
    }
    default:
        // Reached for a comparison that is itself the instruction at pc; it can still be joined
        // with the jump behind it.
        if (is_int_compare(op) && v.conditional_jump_at(pc + 2)) {
            return Handler::CmpJump;
        }
        return own;
    }
}

} // namespace tovrel
