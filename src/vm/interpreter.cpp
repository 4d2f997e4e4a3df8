#include "vm/interpreter.h"

#include "base/le.h"
#include "base/text_format.h"
#include "vm/interp_ops.h"
#include "vm/opcodes.h"
#include "vm/script_arithmetic.h"

#include <array>
#include <cmath>
#include <string_view>

namespace tovrel {
namespace {

// The dispatch loop's handlers: one per opcode, except that the assignments and
// element instructions without a fast path share one each.
#define TOVREL_HANDLERS(X)                                                                         \
    X(Invalid)                                                                                     \
    X(Assign)                                                                                      \
    X(Element) X(Mul) X(FMul) X(Div) X(FDiv) X(Mod) X(Add) X(FAdd) X(SAdd) X(Sub) X(FSub) X(Shr)   \
        X(Shl) X(Le) X(FLe) X(SLe) X(Lt) X(FLt) X(SLt) X(Ge) X(FGe) X(SGe) X(Gt) X(FGt) X(SGt)     \
            X(Eq) X(FEq) X(SEq) X(IaEq) X(FaEq) X(SaEq) X(Ne) X(FNe) X(SNe) X(IaNe) X(FaNe)        \
                X(SaNe) X(Xor) X(LAnd) X(LOr) X(And) X(Or) X(LNot) X(Nop) X(Nop2) X(Nop3) X(Not)   \
                    X(Neg) X(FNeg) X(SetIPop) X(SetSPop) X(AddSet) X(AddSetPop) X(SubSet)          \
                        X(SubSetPop) X(PushInt) X(PushStr) X(Load) X(PushFloat) X(Call)            \
                            X(CallVoid) X(Locals) X(Ret) X(Jmp) X(Jt) X(Jf) X(Pop) X(Switch)       \
                                X(CaseEq) X(CaseGt) X(CaseLt) X(Sys) X(SysVoid) X(Params)          \
                                    X(LoadElem) X(CaseLe) X(CaseGe) X(Line) X(TargetA) X(TargetC)  \
                                        X(TargetB) X(ToInt) X(ToFloat) X(Text) X(TextEnd)          \
                                            X(Control) X(TargetAll) X(TargetClear) X(SkipTarget)   \
                                                X(Skip) X(CleanupTarget) X(JumpTable)

enum class Handler : uint8_t {
#define TOVREL_ENUMERATOR(name) name,
    TOVREL_HANDLERS(TOVREL_ENUMERATOR)
#undef TOVREL_ENUMERATOR
};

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
        if (h == Handler::Invalid) {
            return false;
        }
    }
    return true;
}
static_assert(every_opcode_handled(), "an opcode without a handler in the dispatch loop");

constexpr size_t kOpcodeSpan = 0x851;

// Per opcode: its handler and its fixed operand bytes; codes outside the set
// have the handler Invalid.
struct Decoded {
    Handler handler = Handler::Invalid;
    uint8_t operand_bytes = 0;
};

constexpr std::array<Decoded, kOpcodeSpan> make_decode_table() {
    std::array<Decoded, kOpcodeSpan> table{};
    for (size_t i = 0; i < std::size(kOpcodes); ++i) {
        table[kOpcodes[i].code] = {kHandlerOf[i],
                                   static_cast<uint8_t>(fixed_operand_size(kOpcodes[i].layout))};
    }
    return table;
}
constexpr auto kDecode = make_decode_table();

// The longest instruction with fixed operands: below the code size minus this,
// an instruction's opcode and fixed operands need no bounds check of their own.
constexpr uint32_t longest_fixed_instruction() {
    size_t longest = 0;
    for (const OpcodeInfo& info : kOpcodes) {
        longest = std::max(longest, 2 + fixed_operand_size(info.layout));
    }
    return static_cast<uint32_t>(longest);
}
constexpr uint32_t kLongestFixed = longest_fixed_instruction();

// Instructions starting below this offset lie inside the code with their fixed operands.
inline uint32_t fast_limit_of(uint32_t size) {
    return size >= kLongestFixed ? size - kLongestFixed + 1 : 0;
}

// Replaces a stack entry by a plain integer temporary.
inline void set_int(Value& v, int32_t i) {
    if (is_record_kind(v.kind)) {
        release(v);
    }
    v.hash = 0;
    v.kind = ValueKind::Int;
    v.storage = StorageClass::Local;
    v.i = i;
}

inline void set_float(Value& v, float f) {
    if (is_record_kind(v.kind)) {
        release(v);
    }
    v.hash = 0;
    v.kind = ValueKind::Float;
    v.storage = StorageClass::Local;
    v.f = f;
}

constexpr uint16_t kLocalIntFlags = static_cast<uint16_t>(StorageClass::Local) << 5;
constexpr uint16_t kLocalStringFlags =
    kLocalIntFlags | static_cast<uint16_t>(static_cast<uint16_t>(ValueKind::String) << 8);
constexpr uint16_t kGlobalIntFlags = static_cast<uint16_t>(StorageClass::Global) << 5;

} // namespace

namespace {

// Threaded dispatch: each handler ends by jumping straight to the next one's label.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

// The turn itself; without a budget the instruction count is compiled out.
template <bool kCounted> Yield run_turn(Vm& vm, ScriptThread& thread, uint64_t budget) {
    static void* const kLabels[] = {
#define TOVREL_LABEL(name) &&L_##name,
        TOVREL_HANDLERS(TOVREL_LABEL)
#undef TOVREL_LABEL
    };
    ScriptThread* outer = vm.current;
    vm.current = &thread;
    InterpState st(vm, thread);
    uint64_t remaining = budget;

    // The running frame's state in locals, handed to the out-of-line handlers through st.
    uint8_t* code = nullptr;
    uint32_t size = 0;
    uint32_t fast_limit = 0;
    uint32_t pc = 0;
    uint32_t next = 0;
    uint32_t top = 0;
    uint32_t floor = 0;
    uint32_t local_base = 0;
    uint32_t stack_room = 0;
    Value* S = nullptr;
    uint16_t op = 0;
    uint8_t* operand = nullptr;
    Decoded decoded;

#define SYNC_OUT(next_pc)                                                                          \
    do {                                                                                           \
        st.pc = pc;                                                                                \
        st.start = pc;                                                                             \
        st.next = (next_pc);                                                                       \
        st.top = top;                                                                              \
        st.floor = floor;                                                                          \
        st.frames_changed = false;                                                                 \
    } while (0)
#define DISPATCH()                                                                                 \
    do {                                                                                           \
        if (kCounted && --remaining == 0) {                                                        \
            goto out_of_budget;                                                                    \
        }                                                                                          \
        if (pc >= fast_limit) {                                                                    \
            goto decode_near_end;                                                                  \
        }                                                                                          \
        op = load_u16le(code + pc);                                                                \
        decoded = op < kOpcodeSpan ? kDecode[op] : Decoded{};                                      \
        operand = code + pc + 2;                                                                   \
        next = pc + 2 + decoded.operand_bytes;                                                     \
        goto* kLabels[static_cast<size_t>(decoded.handler)];                                       \
    } while (0)
#define NEXT()                                                                                     \
    do {                                                                                           \
        pc = next;                                                                                 \
        DISPATCH();                                                                                \
    } while (0)
#define NEED(n)                                                                                    \
    if (top - floor < (n)) {                                                                       \
        SYNC_OUT(next);                                                                            \
        st.fault("the stack holds fewer values than the instruction takes");                       \
        goto reload_frame;                                                                         \
    }
// Room for one more entry above the top.
#define ROOM()                                                                                     \
    if (top >= stack_room) {                                                                       \
        st.top = top;                                                                              \
        st.reserve(0);                                                                             \
        S = thread.stack.data();                                                                   \
        stack_room = static_cast<uint32_t>(thread.stack.size() - 8);                               \
    }
#define SLOW(call)                                                                                 \
    {                                                                                              \
        SYNC_OUT(next);                                                                            \
        st.pc = next;                                                                              \
        call;                                                                                      \
        if (!st.frames_changed) {                                                                  \
            st.store(st.pc);                                                                       \
        }                                                                                          \
        goto reload_frame;                                                                         \
    }
#define JUMP(rel_operand)                                                                          \
    {                                                                                              \
        int64_t to = int64_t{next} + load_i32le(rel_operand);                                      \
        if (to < 0 || to > size) {                                                                 \
            SYNC_OUT(next);                                                                        \
            st.fault("a jump leads outside the code");                                             \
            goto reload_frame;                                                                     \
        }                                                                                          \
        next = static_cast<uint32_t>(to);                                                          \
    }

reload_frame:
    if (st.yield != Yield::None) {
        goto finished;
    }
    if (thread.frames.empty() || thread.ended) {
        st.yield = Yield::Yielded;
        goto finished;
    }
    st.load();
    if (st.object == nullptr) {
        op_return(st);
        goto reload_frame;
    }
    code = st.code;
    size = st.size;
    fast_limit = fast_limit_of(size);
    pc = st.pc;
    top = st.top;
    floor = st.floor;
    S = thread.stack.data();
    local_base = st.frame().local_base;
    stack_room = static_cast<uint32_t>(thread.stack.size() - 8);
    DISPATCH();

out_of_budget:
    SYNC_OUT(pc);
    st.store(pc);
    st.yield = Yield::Budget;
    goto reload_frame;

decode_near_end:
    // The last bytes of the code: each read is checked on its own.
    if (uint64_t{pc} + 2 > size) {
        SYNC_OUT(pc);
        st.fault(pc == size ? "the code ends without a return" : "a truncated instruction");
        goto reload_frame;
    }
    op = load_u16le(code + pc);
    decoded = op < kOpcodeSpan ? kDecode[op] : Decoded{};
    if (uint64_t{pc} + 2 + decoded.operand_bytes > size) {
        SYNC_OUT(pc);
        st.fault("a truncated instruction");
        goto reload_frame;
    }
    operand = code + pc + 2;
    next = pc + 2 + decoded.operand_bytes;
    goto* kLabels[static_cast<size_t>(decoded.handler)];

L_Invalid:
    SYNC_OUT(pc + 2);
    st.store(pc + 2);
    report(vm, sjis_format("コード[%04X]は定義されていません", op));
    NEXT();

#define INT_BINARY(name, expr)                                                                     \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        Value& u = S[top - 2];                                                                     \
        Value& v = S[top - 1];                                                                     \
        int32_t a = int_operand(u);                                                                \
        int32_t b = int_operand(v);                                                                \
        if (u.kind == ValueKind::Int && v.kind == ValueKind::Int) {                                \
            u = int_value(expr);                                                                   \
            --top;                                                                                 \
        } else {                                                                                   \
            set_int(u, expr);                                                                      \
            release(S[--top]);                                                                     \
        }                                                                                          \
        NEXT();                                                                                    \
    }
#define FLOAT_BINARY(name, expr)                                                                   \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        float a = float_operand(S[top - 2]);                                                       \
        float b = float_operand(S[top - 1]);                                                       \
        set_float(S[top - 2], expr);                                                               \
        release(S[--top]);                                                                         \
        NEXT();                                                                                    \
    }
#define FLOAT_COMPARE(name, expr, yes)                                                             \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        float a = float_operand(S[top - 2]);                                                       \
        float b = float_operand(S[top - 1]);                                                       \
        set_int(S[top - 2], (expr) ? (yes) : 0);                                                   \
        release(S[--top]);                                                                         \
        NEXT();                                                                                    \
    }
#define STRING_COMPARE(name, test)                                                                 \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        bool strings =                                                                             \
            S[top - 2].kind == ValueKind::String && S[top - 1].kind == ValueKind::String;          \
        bool holds = strings && (compare_strings(S[top - 2].s, S[top - 1].s) test 0);              \
        set_int(S[top - 2], holds ? 1 : 0);                                                        \
        release(S[--top]);                                                                         \
        NEXT();                                                                                    \
    }
#define ARRAY_COMPARE(name, want_same)                                                             \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        bool same = is_array_kind(S[top - 2].kind) && S[top - 2].kind == S[top - 1].kind &&        \
                    S[top - 2].a == S[top - 1].a;                                                  \
        set_int(S[top - 2], same == (want_same) ? 1 : 0);                                          \
        release(S[--top]);                                                                         \
        NEXT();                                                                                    \
    }

    INT_BINARY(Mul, wrap_mul(a, b))
    FLOAT_BINARY(FMul, a * b)
    INT_BINARY(Div, script_int_div(a, b))
    FLOAT_BINARY(FDiv, a / (b == 0.0f ? 0.00001f : b))
    INT_BINARY(Mod, script_int_mod(a, b))
    INT_BINARY(Add, wrap_add(a, b))
    FLOAT_BINARY(FAdd, a + b)
    INT_BINARY(Sub, wrap_sub(a, b))
    FLOAT_BINARY(FSub, a - b)
    INT_BINARY(Shr, a >> (b & 31))
    INT_BINARY(Shl, static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31)))
    INT_BINARY(Le, a <= b ? 1 : 0)
    FLOAT_COMPARE(FLe, a <= b, 1)
    STRING_COMPARE(SLe, <=)
    INT_BINARY(Lt, a < b ? 1 : 0)
    FLOAT_COMPARE(FLt, a < b, -1)
    STRING_COMPARE(SLt, <)
    INT_BINARY(Ge, a >= b ? -1 : 0)
    FLOAT_COMPARE(FGe, a >= b, -1)
    STRING_COMPARE(SGe, >=)
    INT_BINARY(Gt, a > b ? 1 : 0)
    FLOAT_COMPARE(FGt, a > b, 1)
    STRING_COMPARE(SGt, >)
    INT_BINARY(Eq, a == b ? 1 : 0)
    FLOAT_COMPARE(FEq, a == b, 1)
    STRING_COMPARE(SEq, ==)
    ARRAY_COMPARE(IaEq, true)
    ARRAY_COMPARE(FaEq, true)
    ARRAY_COMPARE(SaEq, true)
    INT_BINARY(Ne, a != b ? 1 : 0)
    FLOAT_COMPARE(FNe, a != b, 1)
    ARRAY_COMPARE(IaNe, false)
    ARRAY_COMPARE(FaNe, false)
    ARRAY_COMPARE(SaNe, false)
    INT_BINARY(Xor, a ^ b)
    INT_BINARY(LAnd, a != 0 && b != 0 ? 1 : 0)
    INT_BINARY(LOr, a != 0 || b != 0 ? 1 : 0)
    INT_BINARY(And, a & b)
    INT_BINARY(Or, a | b)
#undef INT_BINARY
#undef FLOAT_BINARY
#undef FLOAT_COMPARE
#undef STRING_COMPARE
#undef ARRAY_COMPARE

L_SAdd : {
    NEED(2);
    Value& u = S[top - 2];
    Value& v = S[top - 1];
    if (u.kind == ValueKind::String && v.kind == ValueKind::String) {
        StringRecord* joined = concat_strings(u.s, v.s);
        release(u);
        u = string_value(joined);
    } else {
        release(u);
        u = string_value(new_string(""));
    }
    release(S[--top]);
    NEXT();
}
L_SNe : {
    NEED(2);
    bool strings = S[top - 2].kind == ValueKind::String && S[top - 1].kind == ValueKind::String;
    bool equal = strings && compare_strings(S[top - 2].s, S[top - 1].s) == 0;
    set_int(S[top - 2], equal ? 0 : 1);
    release(S[--top]);
    NEXT();
}

L_LNot:
    NEED(1);
    set_int(S[top - 1], int_operand(S[top - 1]) == 0 ? 1 : 0);
    NEXT();
L_Nop:
L_Nop2:
L_Nop3:
    NEXT();
L_Not:
    NEED(1);
    set_int(S[top - 1], ~int_operand(S[top - 1]));
    NEXT();
L_Neg:
    NEED(1);
    set_int(S[top - 1], wrap_sub(0, int_operand(S[top - 1])));
    NEXT();
L_FNeg:
    NEED(1);
    set_float(S[top - 1], -float_operand(S[top - 1]));
    NEXT();

L_PushInt:
    ROOM();
    S[top++] = int_value(load_i32le(operand));
    NEXT();
L_PushFloat : {
    ROOM();
    Value v;
    v.kind = ValueKind::Float;
    v.i = load_i32le(operand);
    S[top++] = v;
    NEXT();
}
L_PushStr : {
    uint16_t len = load_u16le(operand);
    if (size - next < len) {
        SYNC_OUT(next);
        st.fault("a truncated string");
        goto reload_frame;
    }
    ROOM();
    std::string_view bytes(reinterpret_cast<const char*>(operand + 2), len);
    if (!bytes.empty() && bytes.back() == '\0') {
        bytes.remove_suffix(1);
    }
    S[top++] = string_value(new_string(bytes));
    next += len;
    NEXT();
}
L_Pop:
    NEED(1);
    release(S[--top]);
    NEXT();
L_Jmp:
    JUMP(operand);
    NEXT();
L_Jt:
L_Jf : {
    NEED(1);
    Value& v = S[top - 1];
    bool truth = false;
    if (v.kind == ValueKind::Int) {
        truth = v.i != 0;
        --top;
    } else {
        truth = is_true(v);
        release(S[--top]);
    }
    if (truth == (decoded.handler == Handler::Jt)) {
        JUMP(operand);
    }
    NEXT();
}
L_ToInt:
    NEED(1);
    if (S[top - 1].kind == ValueKind::Float) {
        set_int(S[top - 1], truncate_to_int(S[top - 1].f));
    } else if (S[top - 1].kind != ValueKind::Int) {
        set_int(S[top - 1], 0);
    }
    NEXT();
L_ToFloat:
    NEED(1);
    if (S[top - 1].kind != ValueKind::Float) {
        set_float(S[top - 1], float_operand(S[top - 1]));
    }
    NEXT();

L_Load : {
    // Integer and string locals and hinted integer globals without a unary
    // operator take the direct path.
    ROOM();
    uint16_t flags = load_u16le(operand);
    if ((flags & ~7u) == kLocalIntFlags || flags == kLocalStringFlags) {
        int64_t slot = int64_t{local_base} + static_cast<int16_t>(load_u16le(operand + 6));
        if (slot >= 0 && slot < top) {
            Value& place = S[slot];
            uint32_t mode = flags & 7u;
            if (place.kind == ValueKind::Int && flags != kLocalStringFlags && mode <= 4) {
                int32_t before = place.i;
                if (mode != 0) {
                    bool up = mode == static_cast<uint32_t>(IncMode::PreInc) ||
                              mode == static_cast<uint32_t>(IncMode::PostInc);
                    place.i = up ? wrap_add(before, 1) : wrap_sub(before, 1);
                }
                S[top++] = int_value(mode >= 3 ? before : place.i);
                NEXT();
            }
            if (place.kind == ValueKind::String && flags == kLocalStringFlags) {
                Value v = place;
                ++v.s->refs;
                v.hash = 0;
                v.storage = StorageClass::Local;
                S[top++] = v;
                NEXT();
            }
        }
    } else if (flags == kGlobalIntFlags) {
        Value* v = vm.globals.at_hint(load_u32le(operand + 2),
                                      static_cast<int16_t>(load_u16le(operand + 6)));
        if (v && v->kind == ValueKind::Int) {
            S[top++] = int_value(v->i);
            NEXT();
        }
    }
    SLOW(op_load(st, operand));
}
L_LoadElem:
    SLOW(op_load_element(st, operand));

L_Call:
L_CallVoid : {
    // A call site that has resolved its function enters it here.
    uint32_t hash = load_u32le(operand);
    uint32_t cache = load_u32le(operand + 4);
    auto argc = static_cast<int16_t>(load_u16le(operand + 8));
    bool keep = decoded.handler == Handler::Call;
    if (cache != 0 && cache <= vm.resolved_calls.size() &&
        vm.resolved_calls[cache - 1].hash == hash && argc >= 0 &&
        top - floor >= static_cast<uint32_t>(argc) && thread.frames.size() < kMaxFrames) {
        ROOM();
        CodePos target = vm.resolved_calls[cache - 1].pos;
        S[top++] = int_value(argc);
        Frame& caller = thread.frames.back();
        uint32_t caller_top = top - (static_cast<uint32_t>(argc) + 1);
        caller.result_mode = keep ? ResultMode::Keep : ResultMode::Drop;
        caller.pos.offset = next;
        caller.stack_top = caller_top;
        int16_t line = caller.line;
        Frame& callee = thread.frames.emplace_back();
        callee.pos = target;
        callee.line = line;
        callee.local_base = top;
        callee.stack_top = top;
        if (target.object != st.object) {
            goto reload_frame;
        }
        floor = caller_top;
        local_base = top;
        pc = target.offset;
        DISPATCH();
    }
    SLOW(op_call(st, keep, operand));
}
L_Ret : {
    // A return to a caller that continues, with no cleanup pending, stays here.
    size_t depth = thread.frames.size();
    if (depth > 1 && thread.frames.back().cleanup_target.empty() &&
        !thread.frames[depth - 2].pos.empty()) {
        Frame& caller = thread.frames[depth - 2];
        top =
            collapse_call_values(S, top, caller.stack_top, caller.result_mode == ResultMode::Keep);
        thread.frames.pop_back();
        caller.stack_top = top;
        if (caller.pos.object != st.object) {
            goto reload_frame;
        }
        floor = depth > 2 ? thread.frames[depth - 3].stack_top : 0;
        local_base = caller.local_base;
        pc = caller.pos.offset;
        DISPATCH();
    }
    SLOW(op_return(st));
}
L_Params : {
    // The usual case stays here: enough arguments, each of its declared kind.
    int16_t m = static_cast<int16_t>(load_u16le(operand));
    if (m >= 0 && uint64_t{next} + static_cast<uint32_t>(m) <= size && local_base >= 1 &&
        local_base - 1 >= floor && local_base - 1 < top &&
        S[local_base - 1].kind == ValueKind::Int && S[local_base - 1].i >= m &&
        local_base - 1 - floor >= static_cast<uint32_t>(m)) {
        const uint8_t* types = operand + 2;
        bool match = true;
        for (int i = 1; i <= m && match; ++i) {
            match = types[i - 1] <= 5 &&
                    static_cast<uint8_t>(S[local_base - 1 - static_cast<uint32_t>(i)].kind) ==
                        types[i - 1];
        }
        if (match) {
            next += static_cast<uint32_t>(m);
            NEXT();
        }
    }
    SLOW(op_params(st, operand));
}
L_Locals:
    SLOW(op_locals(st, operand));
L_Sys:
L_SysVoid:
    SLOW(op_syscall(st, decoded.handler == Handler::Sys, operand));
L_Switch:
    SLOW(op_switch(st, operand));
L_CaseEq:
L_CaseGt:
L_CaseLt:
L_CaseLe:
L_CaseGe:
    SLOW(op_case(st, op, operand));
L_JumpTable:
    SLOW(op_jump_table(st, operand));
L_Line:
    SLOW(op_line(st, operand));
L_TargetA:
L_TargetB:
L_TargetC:
L_TargetAll:
L_TargetClear:
L_SkipTarget:
L_CleanupTarget:
    SLOW(op_event_target(st, op, operand));
L_Skip:
    SLOW(op_skip(st));
L_Text:
L_TextEnd:
L_Control:
    SLOW(op_text(st, op, operand));

L_SetIPop:
L_AddSet:
L_AddSetPop:
L_SubSet:
L_SubSetPop : {
    // Integer values into integer locals or hinted globals directly.
    uint16_t flags = load_u16le(operand);
    Value* v = nullptr;
    if (flags == kLocalIntFlags) {
        int64_t slot = int64_t{local_base} + static_cast<int16_t>(load_u16le(operand + 6));
        if (slot >= 0 && slot < top) {
            v = &S[slot];
        }
    } else if (flags == kGlobalIntFlags) {
        v = vm.globals.at_hint(load_u32le(operand + 2),
                               static_cast<int16_t>(load_u16le(operand + 6)));
    }
    if (v && v->kind == ValueKind::Int && top - floor >= 1 && S[top - 1].kind == ValueKind::Int &&
        v != &S[top - 1]) {
        int32_t t = S[top - 1].i;
        switch (decoded.handler) {
        case Handler::SetIPop:
            v->i = t;
            break;
        case Handler::AddSet:
        case Handler::AddSetPop:
            v->i = wrap_add(v->i, t);
            break;
        default:
            v->i = wrap_sub(v->i, t);
            break;
        }
        v->hash = load_u32le(operand + 2);
        if (decoded.handler == Handler::AddSet || decoded.handler == Handler::SubSet) {
            S[top - 1].i = v->i;
        } else {
            --top;
        }
        NEXT();
    }
    SLOW(op_assign(st, op, operand));
}
L_SetSPop : {
    // A string into a local: the variable takes over the stack entry's reference.
    uint16_t flags = load_u16le(operand);
    if (((flags >> 5) & 7u) == static_cast<uint16_t>(StorageClass::Local) && top - floor >= 1 &&
        S[top - 1].kind == ValueKind::String) {
        int64_t slot = int64_t{local_base} + static_cast<int16_t>(load_u16le(operand + 6));
        if (slot >= 0 && slot < top - 1) {
            Value old = S[slot];
            Value v = S[top - 1];
            v.hash = load_u32le(operand + 2);
            v.storage = StorageClass::Local;
            S[slot] = v;
            S[--top] = Value();
            release(old);
            NEXT();
        }
    }
    SLOW(op_assign(st, op, operand));
}

L_Assign:
    SLOW(op_assign(st, op, operand));
L_Element:
    SLOW(op_element(st, op, operand));

finished:
#undef SYNC_OUT
#undef DISPATCH
#undef NEXT
#undef NEED
#undef ROOM
#undef SLOW
#undef JUMP
    vm.current = outer;
    return st.yield;
}

#pragma GCC diagnostic pop

} // namespace

Yield run_thread(Vm& vm, ScriptThread& thread, uint64_t budget) {
    return budget == 0 ? run_turn<false>(vm, thread, 0) : run_turn<true>(vm, thread, budget);
}

void start_thread_at(ScriptThread& thread, CodePos pos, const std::vector<Value>& args) {
    // The arguments may live on this very stack: take their references first.
    for (const Value& v : args) {
        retain(v);
    }
    for (Value& v : thread.stack) {
        release(v);
    }
    thread.frames.clear();
    thread.ended = false;
    if (thread.stack.size() < args.size() + 1 + 16) {
        thread.stack.resize(args.size() + 1 + 256);
    }
    uint32_t top = 0;
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        Value v = *it;
        v.hash = 0;
        v.storage = StorageClass::Local;
        thread.stack[top++] = v;
    }
    thread.stack[top++] = int_value(static_cast<int32_t>(args.size()));
    Frame& f = thread.frames.emplace_back();
    f.pos = pos;
    f.local_base = top;
    f.stack_top = top;
}

void push_value(ScriptThread& thread, const Value& v) {
    Frame& f = thread.frames.back();
    while (f.stack_top + 9 >= thread.stack.size()) {
        thread.stack.resize(thread.stack.size() + 256);
    }
    thread.stack[f.stack_top++] = v;
}

void pop_value(ScriptThread& thread) {
    Frame& f = thread.frames.back();
    release(thread.stack[--f.stack_top]);
}

Value& top_value(ScriptThread& thread) {
    return thread.stack[thread.frames.back().stack_top - 1];
}

uint32_t stack_top(const ScriptThread& thread) {
    return thread.frames.empty() ? 0 : thread.frames.back().stack_top;
}

} // namespace tovrel
