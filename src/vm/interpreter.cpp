#include "vm/interpreter.h"

#include "base/le.h"
#include "base/text_format.h"
#include "vm/interp_ops.h"
#include "vm/opcodes.h"
#include "vm/script_arithmetic.h"

#include <array>
#include <cmath>

namespace tovrel {
namespace {

constexpr size_t kOpcodeSpan = 0x851;

// Per opcode: its dense index for the dispatch switch and its fixed operand
// bytes; codes outside the set have the index Count.
struct Decoded {
    OpIndex index = OpIndex::Count;
    uint8_t operand_bytes = 0;
};

constexpr std::array<Decoded, kOpcodeSpan> make_decode_table() {
    std::array<Decoded, kOpcodeSpan> table{};
    for (size_t i = 0; i < std::size(kOpcodes); ++i) {
        table[kOpcodes[i].code] = {static_cast<OpIndex>(i),
                                   static_cast<uint8_t>(fixed_operand_size(kOpcodes[i].layout))};
    }
    return table;
}
constexpr auto kDecode = make_decode_table();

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

constexpr uint16_t kLocalIntFlags = static_cast<uint16_t>(StorageClass::Local) << 5;
constexpr uint16_t kGlobalIntFlags = static_cast<uint16_t>(StorageClass::Global) << 5;

int32_t step_increment(int32_t v, IncMode mode) {
    switch (mode) {
    case IncMode::PreInc:
    case IncMode::PostInc:
        return wrap_add(v, 1);
    case IncMode::PreDec:
    case IncMode::PostDec:
        return wrap_sub(v, 1);
    default:
        return v;
    }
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

} // namespace

namespace {

// The turn itself; without a budget the instruction count is compiled out.
template <bool kCounted> Yield run_turn(Vm& vm, ScriptThread& thread, uint64_t budget) {
    ScriptThread* outer = vm.current;
    vm.current = &thread;
    InterpState st(vm, thread);
    uint64_t remaining = budget;

    while (st.yield == Yield::None) {
        if (thread.frames.empty() || thread.ended) {
            st.yield = Yield::Yielded;
            break;
        }
        st.load();
        if (st.object == nullptr) {
            op_return(st);
            continue;
        }
        // The hot loop keeps the frame's state in locals and hands it to the
        // out-of-line handlers through st.
        uint8_t* code = st.code;
        uint32_t size = st.size;
        uint32_t pc = st.pc;
        uint32_t top = st.top;
        uint32_t floor = st.floor;
        Value* S = thread.stack.data();
        uint32_t local_base = st.frame().local_base;
        auto stack_room = static_cast<uint32_t>(thread.stack.size() - 8);

#define SYNC_OUT(next_pc)                                                                          \
    do {                                                                                           \
        st.pc = pc;                                                                                \
        st.start = pc;                                                                             \
        st.next = (next_pc);                                                                       \
        st.top = top;                                                                              \
        st.frames_changed = false;                                                                 \
    } while (0)
#define NEED(n)                                                                                    \
    if (top - floor < (n)) {                                                                       \
        SYNC_OUT(next);                                                                            \
        st.fault("the stack holds fewer values than the instruction takes");                       \
        goto reload_frame;                                                                         \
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

        for (;;) {
            if (kCounted && --remaining == 0) {
                SYNC_OUT(pc);
                st.store(pc);
                st.yield = Yield::Budget;
                goto reload_frame;
            }
            if (uint64_t{pc} + 2 > size) {
                SYNC_OUT(pc);
                st.fault(pc == size ? "the code ends without a return" : "a truncated instruction");
                goto reload_frame;
            }
            uint16_t op = load_u16le(code + pc);
            Decoded decoded = op < kOpcodeSpan ? kDecode[op] : Decoded{};
            uint8_t fixed = decoded.operand_bytes;
            if (decoded.index == OpIndex::Count) {
                SYNC_OUT(pc + 2);
                st.store(pc + 2);
                report(vm, sjis_format("コード[%04X]は定義されていません", op));
                pc += 2;
                if (st.yield != Yield::None) {
                    goto reload_frame;
                }
                continue;
            }
            if (uint64_t{pc} + 2 + fixed > size) {
                SYNC_OUT(pc);
                st.fault("a truncated instruction");
                goto reload_frame;
            }
            uint8_t* operand = code + pc + 2;
            uint32_t next = pc + 2 + fixed;
            if (top >= stack_room) {
                st.top = top;
                st.reserve(0);
                S = thread.stack.data();
                stack_room = static_cast<uint32_t>(thread.stack.size() - 8);
            }

            switch (decoded.index) {
            case OpIndex::Mul:
                NEED(2);
                set_int(S[top - 2], wrap_mul(int_operand(S[top - 2]), int_operand(S[top - 1])));
                release(S[--top]);
                break;
            case OpIndex::FMul:
                NEED(2);
                set_float(S[top - 2], float_operand(S[top - 2]) * float_operand(S[top - 1]));
                release(S[--top]);
                break;
            case OpIndex::Div:
                NEED(2);
                set_int(S[top - 2],
                        script_int_div(int_operand(S[top - 2]), int_operand(S[top - 1])));
                release(S[--top]);
                break;
            case OpIndex::FDiv: {
                NEED(2);
                float d = float_operand(S[top - 1]);
                set_float(S[top - 2], float_operand(S[top - 2]) / (d == 0.0f ? 0.00001f : d));
                release(S[--top]);
                break;
            }
            case OpIndex::Mod:
                NEED(2);
                set_int(S[top - 2],
                        script_int_mod(int_operand(S[top - 2]), int_operand(S[top - 1])));
                release(S[--top]);
                break;
            case OpIndex::Add:
                NEED(2);
                if (S[top - 2].kind == ValueKind::Int && S[top - 1].kind == ValueKind::Int) {
                    S[top - 2].i = wrap_add(S[top - 2].i, S[top - 1].i);
                    S[top - 2].hash = 0;
                    S[top - 2].storage = StorageClass::Local;
                    --top;
                } else {
                    set_int(S[top - 2], wrap_add(int_operand(S[top - 2]), int_operand(S[top - 1])));
                    release(S[--top]);
                }
                break;
            case OpIndex::FAdd:
                NEED(2);
                set_float(S[top - 2], float_operand(S[top - 2]) + float_operand(S[top - 1]));
                release(S[--top]);
                break;
            case OpIndex::SAdd: {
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
                break;
            }
            case OpIndex::Sub:
                NEED(2);
                set_int(S[top - 2], wrap_sub(int_operand(S[top - 2]), int_operand(S[top - 1])));
                release(S[--top]);
                break;
            case OpIndex::FSub:
                NEED(2);
                set_float(S[top - 2], float_operand(S[top - 2]) - float_operand(S[top - 1]));
                release(S[--top]);
                break;
            case OpIndex::Shr:
                NEED(2);
                set_int(S[top - 2], int_operand(S[top - 2]) >> (int_operand(S[top - 1]) & 31));
                release(S[--top]);
                break;
            case OpIndex::Shl:
                NEED(2);
                set_int(S[top - 2],
                        static_cast<int32_t>(static_cast<uint32_t>(int_operand(S[top - 2]))
                                             << (int_operand(S[top - 1]) & 31)));
                release(S[--top]);
                break;

#define INT_COMPARE(name, expr, yes)                                                               \
    case OpIndex::name: {                                                                          \
        NEED(2);                                                                                   \
        int32_t a = int_operand(S[top - 2]);                                                       \
        int32_t b = int_operand(S[top - 1]);                                                       \
        set_int(S[top - 2], (expr) ? (yes) : 0);                                                   \
        release(S[--top]);                                                                         \
        break;                                                                                     \
    }
#define FLOAT_COMPARE(name, expr, yes)                                                             \
    case OpIndex::name: {                                                                          \
        NEED(2);                                                                                   \
        float a = float_operand(S[top - 2]);                                                       \
        float b = float_operand(S[top - 1]);                                                       \
        set_int(S[top - 2], (expr) ? (yes) : 0);                                                   \
        release(S[--top]);                                                                         \
        break;                                                                                     \
    }
#define STRING_COMPARE(name, test)                                                                 \
    case OpIndex::name: {                                                                          \
        NEED(2);                                                                                   \
        int c = S[top - 2].kind == ValueKind::String && S[top - 1].kind == ValueKind::String       \
                    ? compare_strings(S[top - 2].s, S[top - 1].s)                                  \
                    : 1;                                                                           \
        bool same_kind =                                                                           \
            S[top - 2].kind == ValueKind::String && S[top - 1].kind == ValueKind::String;          \
        set_int(S[top - 2], same_kind && (c test 0) ? 1 : 0);                                      \
        release(S[--top]);                                                                         \
        break;                                                                                     \
    }
#define ARRAY_COMPARE(name, want_same)                                                             \
    case OpIndex::name: {                                                                          \
        NEED(2);                                                                                   \
        bool same = is_array_kind(S[top - 2].kind) && S[top - 2].kind == S[top - 1].kind &&        \
                    S[top - 2].a == S[top - 1].a;                                                  \
        set_int(S[top - 2], same == (want_same) ? 1 : 0);                                          \
        release(S[--top]);                                                                         \
        break;                                                                                     \
    }
                INT_COMPARE(Le, a <= b, 1)
                FLOAT_COMPARE(FLe, a <= b, 1)
                STRING_COMPARE(SLe, <=)
                INT_COMPARE(Lt, a < b, 1)
                FLOAT_COMPARE(FLt, a < b, -1)
                STRING_COMPARE(SLt, <)
                INT_COMPARE(Ge, a >= b, -1)
                FLOAT_COMPARE(FGe, a >= b, -1)
                STRING_COMPARE(SGe, >=)
                INT_COMPARE(Gt, a > b, 1)
                FLOAT_COMPARE(FGt, a > b, 1)
                STRING_COMPARE(SGt, >)
                INT_COMPARE(Eq, a == b, 1)
                FLOAT_COMPARE(FEq, a == b, 1)
                STRING_COMPARE(SEq, ==)
                ARRAY_COMPARE(IaEq, true)
                ARRAY_COMPARE(FaEq, true)
                ARRAY_COMPARE(SaEq, true)
                INT_COMPARE(Ne, a != b, 1)
                FLOAT_COMPARE(FNe, a != b, 1)
            case OpIndex::SNe: {
                NEED(2);
                bool strings =
                    S[top - 2].kind == ValueKind::String && S[top - 1].kind == ValueKind::String;
                bool equal = strings && compare_strings(S[top - 2].s, S[top - 1].s) == 0;
                set_int(S[top - 2], equal ? 0 : 1);
                release(S[--top]);
                break;
            }
                ARRAY_COMPARE(IaNe, false)
                ARRAY_COMPARE(FaNe, false)
                ARRAY_COMPARE(SaNe, false)
                INT_COMPARE(Xor, true, a ^ b)
                INT_COMPARE(LAnd, a != 0 && b != 0, 1)
                INT_COMPARE(LOr, a != 0 || b != 0, 1)
                INT_COMPARE(And, true, a & b)
                INT_COMPARE(Or, true, a | b)
#undef INT_COMPARE
#undef FLOAT_COMPARE
#undef STRING_COMPARE
#undef ARRAY_COMPARE

            case OpIndex::LNot:
                NEED(1);
                set_int(S[top - 1], int_operand(S[top - 1]) == 0 ? 1 : 0);
                break;
            case OpIndex::Nop:
            case OpIndex::Nop2:
            case OpIndex::Nop3:
                break;
            case OpIndex::Not:
                NEED(1);
                set_int(S[top - 1], ~int_operand(S[top - 1]));
                break;
            case OpIndex::Neg:
                NEED(1);
                set_int(S[top - 1], wrap_sub(0, int_operand(S[top - 1])));
                break;
            case OpIndex::FNeg:
                NEED(1);
                set_float(S[top - 1], -float_operand(S[top - 1]));
                break;

            case OpIndex::PushInt:
                S[top] = int_value(load_i32le(operand));
                ++top;
                break;
            case OpIndex::PushFloat: {
                Value v;
                v.kind = ValueKind::Float;
                v.i = load_i32le(operand);
                S[top++] = v;
                break;
            }
            case OpIndex::PushStr: {
                uint16_t len = load_u16le(operand);
                if (size - next < len) {
                    SYNC_OUT(next);
                    st.fault("a truncated string");
                    goto reload_frame;
                }
                std::string_view bytes(reinterpret_cast<const char*>(operand + 2), len);
                if (!bytes.empty() && bytes.back() == '\0') {
                    bytes.remove_suffix(1);
                }
                S[top++] = string_value(new_string(bytes));
                next += len;
                break;
            }
            case OpIndex::Pop:
                NEED(1);
                release(S[--top]);
                break;
            case OpIndex::Jmp:
                JUMP(operand);
                break;
            case OpIndex::Jt:
            case OpIndex::Jf: {
                NEED(1);
                bool truth = is_true(S[top - 1]);
                release(S[--top]);
                if (truth == (op == static_cast<uint16_t>(Opcode::Jt))) {
                    JUMP(operand);
                }
                break;
            }
            case OpIndex::ToInt:
                NEED(1);
                if (S[top - 1].kind == ValueKind::Float) {
                    set_int(S[top - 1], truncate_to_int(S[top - 1].f));
                } else if (S[top - 1].kind != ValueKind::Int) {
                    set_int(S[top - 1], 0);
                }
                break;
            case OpIndex::ToFloat:
                NEED(1);
                if (S[top - 1].kind != ValueKind::Float) {
                    set_float(S[top - 1], float_operand(S[top - 1]));
                }
                break;

            case OpIndex::Load: {
                uint16_t flags = load_u16le(operand);
                // Integer locals and hinted integer globals without a unary
                // operator take the direct path.
                if ((flags & ~7u) == kLocalIntFlags && (flags & 7u) <= 4) {
                    int64_t slot =
                        int64_t{local_base} + static_cast<int16_t>(load_u16le(operand + 6));
                    if (slot >= 0 && slot < top && S[slot].kind == ValueKind::Int) {
                        int32_t& cell = S[slot].i;
                        int32_t before = cell;
                        cell = step_increment(cell, static_cast<IncMode>(flags & 7u));
                        bool post = (flags & 7u) >= 3;
                        S[top] = int_value(post ? before : cell);
                        ++top;
                        break;
                    }
                } else if (flags == kGlobalIntFlags) {
                    Value* v = vm.globals.at_hint(load_u32le(operand + 2),
                                                  static_cast<int16_t>(load_u16le(operand + 6)));
                    if (v && v->kind == ValueKind::Int) {
                        S[top] = int_value(v->i);
                        ++top;
                        break;
                    }
                }
                SLOW(op_load(st, operand));
            }
            case OpIndex::LoadElem:
                SLOW(op_load_element(st, operand));

            case OpIndex::Call:
            case OpIndex::CallVoid: {
                // A call site that has resolved its function enters it here.
                uint32_t hash = load_u32le(operand);
                uint32_t cache = load_u32le(operand + 4);
                auto argc = static_cast<int16_t>(load_u16le(operand + 8));
                bool keep = decoded.index == OpIndex::Call;
                if (cache != 0 && cache <= vm.resolved_calls.size() &&
                    vm.resolved_calls[cache - 1].hash == hash && argc >= 0 &&
                    top - floor >= static_cast<uint32_t>(argc) &&
                    thread.frames.size() < kMaxFrames) {
                    S[top++] = int_value(argc);
                    Frame& caller = thread.frames.back();
                    caller.result_mode = keep ? ResultMode::Keep : ResultMode::Drop;
                    caller.pos.offset = next;
                    caller.stack_top = top - (static_cast<uint32_t>(argc) + 1);
                    int16_t line = caller.line;
                    Frame& callee = thread.frames.emplace_back();
                    callee.pos = vm.resolved_calls[cache - 1].pos;
                    callee.line = line;
                    callee.local_base = top;
                    callee.stack_top = top;
                    goto reload_frame;
                }
                SLOW(op_call(st, keep, operand));
            }
            case OpIndex::Ret: {
                // A return to a caller that continues, with no cleanup pending, stays here.
                size_t depth = thread.frames.size();
                if (depth > 1 && thread.frames.back().cleanup_target.empty() &&
                    !thread.frames[depth - 2].pos.empty()) {
                    Frame& caller = thread.frames[depth - 2];
                    top = collapse_call_values(S, top, caller.stack_top,
                                               caller.result_mode == ResultMode::Keep);
                    thread.frames.pop_back();
                    thread.frames.back().stack_top = top;
                    goto reload_frame;
                }
                SLOW(op_return(st));
            }
            case OpIndex::Params: {
                // The usual case stays here: enough arguments, each of its declared kind.
                int16_t m = static_cast<int16_t>(load_u16le(operand));
                if (m >= 0 && uint64_t{next} + static_cast<uint32_t>(m) <= size &&
                    local_base >= 1 && local_base - 1 >= floor && local_base - 1 < top &&
                    S[local_base - 1].kind == ValueKind::Int && S[local_base - 1].i >= m &&
                    local_base - 1 - floor >= static_cast<uint32_t>(m)) {
                    const uint8_t* types = operand + 2;
                    bool match = true;
                    for (int i = 1; i <= m && match; ++i) {
                        match =
                            types[i - 1] <= 5 &&
                            static_cast<uint8_t>(
                                S[local_base - 1 - static_cast<uint32_t>(i)].kind) == types[i - 1];
                    }
                    if (match) {
                        next += static_cast<uint32_t>(m);
                        break;
                    }
                }
                SLOW(op_params(st, operand));
            }
            case OpIndex::Locals:
                SLOW(op_locals(st, operand));
            case OpIndex::Sys:
            case OpIndex::SysVoid:
                SLOW(op_syscall(st, op == static_cast<uint16_t>(Opcode::Sys), operand));
            case OpIndex::Switch:
                SLOW(op_switch(st, operand));
            case OpIndex::CaseEq:
            case OpIndex::CaseGt:
            case OpIndex::CaseLt:
            case OpIndex::CaseLe:
            case OpIndex::CaseGe:
                SLOW(op_case(st, op, operand));
            case OpIndex::JumpTable:
                SLOW(op_jump_table(st, operand));
            case OpIndex::Line:
                SLOW(op_line(st, operand));
            case OpIndex::TargetA:
            case OpIndex::TargetB:
            case OpIndex::TargetC:
            case OpIndex::TargetAll:
            case OpIndex::TargetClear:
            case OpIndex::SkipTarget:
            case OpIndex::CleanupTarget:
                SLOW(op_event_target(st, op, operand));
            case OpIndex::Skip:
                SLOW(op_skip(st));
            case OpIndex::Text:
            case OpIndex::TextEnd:
            case OpIndex::Control:
                SLOW(op_text(st, op, operand));

            case OpIndex::SetIPop:
            case OpIndex::AddSet:
            case OpIndex::AddSetPop:
            case OpIndex::SubSet:
            case OpIndex::SubSetPop: {
                // Integer values into integer locals or hinted globals directly.
                uint16_t flags = load_u16le(operand);
                Value* v = nullptr;
                if (flags == kLocalIntFlags) {
                    int64_t slot =
                        int64_t{local_base} + static_cast<int16_t>(load_u16le(operand + 6));
                    if (slot >= 0 && slot < top) {
                        v = &S[slot];
                    }
                } else if (flags == kGlobalIntFlags) {
                    v = vm.globals.at_hint(load_u32le(operand + 2),
                                           static_cast<int16_t>(load_u16le(operand + 6)));
                }
                if (v && v->kind == ValueKind::Int && top - floor >= 1 &&
                    S[top - 1].kind == ValueKind::Int && v != &S[top - 1]) {
                    int32_t t = S[top - 1].i;
                    switch (decoded.index) {
                    case OpIndex::SetIPop:
                        v->i = t;
                        break;
                    case OpIndex::AddSet:
                    case OpIndex::AddSetPop:
                        v->i = wrap_add(v->i, t);
                        break;
                    default:
                        v->i = wrap_sub(v->i, t);
                        break;
                    }
                    v->hash = load_u32le(operand + 2);
                    if (decoded.index == OpIndex::AddSet || decoded.index == OpIndex::SubSet) {
                        S[top - 1].i = v->i;
                    } else {
                        --top;
                    }
                    break;
                }
                SLOW(op_assign(st, op, operand));
            }

            default:
                if (op >= 0x1B0 && op <= 0x260) {
                    SLOW(op_assign(st, op, operand));
                }
                SLOW(op_element(st, op, operand));
            }
            pc = next;
        }
    reload_frame:;
#undef SYNC_OUT
#undef NEED
#undef SLOW
#undef JUMP
    }
    vm.current = outer;
    return st.yield;
}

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
