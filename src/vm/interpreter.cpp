/*
 * Runs script bytecode for one thread until it yields, ends or uses up its budget. The handlers
 * jump straight to one another and keep the running frame in locals; the first run at an offset
 * chooses a handler, often one that fuses several instructions, and remembers it for that offset.
 * Work not done in place goes through the InterpState to an op_ function, after which the frame is
 * loaded afresh at reload_frame. The functions at the end set a thread up on a script function and
 * reach the top of its stack.
 */
#include "vm/interpreter.h"

#include "base/le.h"
#include "base/text_format.h"
#include "vm/interp_ops.h"
#include "vm/loop_handlers.h"
#include "vm/opcodes.h"
#include "vm/script_arithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tovrel {
namespace {

// Replaces a stack entry by a plain integer temporary.
inline void set_int(Value& v, int32_t i) {
    // The record's reference has to go before the kind is overwritten, as nothing would release it
    // afterwards.
    if (is_record_kind(v.kind)) {
        release(v);
    }
    // A variable's value carries the variable's name in hash; a computed value must not, so the
    // name is cleared.
    v.hash = 0;
    v.kind = ValueKind::Int;
    v.storage = StorageClass::Local;
    v.i = i;
}

// The float counterpart of set_int. The new number comes by value, so one that was read from this
// same entry outlives the release.
inline void set_float(Value& v, float f) {
    if (is_record_kind(v.kind)) {
        release(v);
    }
    v.hash = 0;
    v.kind = ValueKind::Float;
    v.storage = StorageClass::Local;
    v.f = f;
}

// Whether the integer comparison code holds for a and b. Each comparison keeps
// three bits: whether it holds for a < b, a == b, a > b.
[[gnu::always_inline]] inline bool compare_holds(uint16_t code, int32_t a, int32_t b) {
    // Bit 0 of each triple stands for a < b, bit 1 for a == b, bit 2 for a > b. The triples are
    // packed in the order of the opcodes, which lie 8 apart. Ge with a = 5 and b = 3: step is 16,
    // so its triple starts at bit 6; order is 2, so bit 8 is read, which is set. With a = 3 and b
    // = 5 order is 0 and bit 6 is clear.
    constexpr uint32_t kLe = 0b011, kLt = 0b001, kGe = 0b110, kGt = 0b100, kEq = 0b010, kNe = 0b101;
    constexpr uint32_t kHolds = kLe | kLt << 3 | kGe << 6 | kGt << 9 | kEq << 12 | kNe << 15;
    uint32_t step = static_cast<uint32_t>(code) - static_cast<uint32_t>(Opcode::Le);
    uint32_t order = static_cast<uint32_t>((a > b) - (a < b) + 1);
    return ((kHolds >> (step / 8 * 3 + order)) & 1) != 0;
}
// The packed table is read by opcode distance, so renumbering a comparison has to stop the build
// here instead of silently reading another comparison's bits.
static_assert(static_cast<uint16_t>(Opcode::Lt) - static_cast<uint16_t>(Opcode::Le) == 8 &&
              static_cast<uint16_t>(Opcode::Ge) - static_cast<uint16_t>(Opcode::Le) == 16 &&
              static_cast<uint16_t>(Opcode::Gt) - static_cast<uint16_t>(Opcode::Le) == 24 &&
              static_cast<uint16_t>(Opcode::Eq) - static_cast<uint16_t>(Opcode::Le) == 32 &&
              static_cast<uint16_t>(Opcode::Ne) - static_cast<uint16_t>(Opcode::Le) == 40);

// Raw opcode values, to be compared directly with what load_u16le reads from the code.
constexpr uint16_t kJt = static_cast<uint16_t>(Opcode::Jt);
constexpr uint16_t kAdd = static_cast<uint16_t>(Opcode::Add);
constexpr uint16_t kSetIPop = static_cast<uint16_t>(Opcode::SetIPop);
constexpr uint16_t kAddSetPop = static_cast<uint16_t>(Opcode::AddSetPop);

// Whether the m values below count have the kinds the types list.
inline bool kinds_match(const uint8_t* types, const Value* count, int m) {
    // Arguments lie in reverse below their count, so types[0] is checked against the entry right
    // below it, argument 1, and types[1] against the one below that. The caller has to know that m
    // entries exist there; an m of 0 or less matches at once.
    for (int i = 0; i < m; ++i) {
        if (static_cast<uint8_t>(count[-1 - i].kind) != types[i]) {
            return false;
        }
    }
    return true;
}

// An integer assignment (set, add or sub, popping) of x to an integer variable.
inline void assign_int(Value& target, uint16_t op, int32_t x, uint32_t name) {
    // Whatever is neither SetIPop nor AddSetPop subtracts, so no other opcode may be passed than
    // those two and the popping subtraction. The target must already be an integer: nothing is
    // released here and the kind stays as it is.
    target.i = op == kSetIPop     ? x
               : op == kAddSetPop ? wrap_add(target.i, x)
                                  : wrap_sub(target.i, x);
    // a store only when the name changes: a loop's stores stay few
    if (target.hash != name) {
        target.hash = name;
    }
}

} // namespace

namespace {

// Threaded dispatch: each handler ends by jumping straight to the next one's label.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

// The turn itself; without a budget the step count is compiled out.
template <bool kCounted> Yield run_turn(Vm& vm, ScriptThread& thread, uint64_t budget) {
    // A handler's number is its index in this table, both for the bytes in handlers and for what
    // choose_handler and decoded_of give. Taking a label's address is a GNU extension, which is
    // why the pedantic warning is off around this function.
    static void* const kLabels[] = {
#define TOVREL_LABEL(name) &&L_##name,
        TOVREL_HANDLERS(TOVREL_LABEL)
#undef TOVREL_LABEL
    };
    // Kept so that a turn started while another one runs hands vm.current back to the outer thread
    // when it finishes.
    ScriptThread* outer = vm.current;
    vm.current = &thread;
    InterpState st(vm, thread);
    uint64_t remaining = budget;

    // The running frame's state in locals, handed to the out-of-line handlers
    // through st. ip is the instruction, at or before the end of the code;
    // handlers[ip - code] is the handler chosen for it.
    uint8_t* code = nullptr;
    uint32_t size = 0;
    // One byte for each code offset, and one for the end of the code: a jump may lead there, and
    // the dispatch then has to reach L_Decode for the report.
    uint8_t* handlers = nullptr;
    uint16_t* syscall_sites = nullptr; // once a system call ran in this code
    uint8_t* ip = nullptr;
    // S, sp, floor_p and room_end point into thread.stack and go stale when it grows. Code that
    // may grow it keeps indices across the growth and derives the pointers again, as ROOM and the
    // system call path do.
    Value* S = nullptr;
    Value* sp = nullptr;      // first free entry
    Value* floor_p = nullptr; // entries below belong to the caller
    // Lies 8 entries before the end of the vector, the same margin that reserve keeps. With 256
    // entries a push at top 247 goes ahead, while one at top 248 first grows the stack to 512.
    Value* room_end = nullptr;
    // The index of the entry right above the argument count. Slot -1 is therefore the count, slot
    // -2 argument 1, and slots from 0 up are the function's own entries.
    uint32_t local_base = 0;
    // A fused instruction's integer and the instruction after the one that made it.
    int32_t produced = 0;
    uint8_t* after = nullptr;

#define PC_OF(p) static_cast<uint32_t>((p)-code)
#define TOP() static_cast<uint32_t>(sp - S)
// Copies the locals into st, as indices in place of pointers. pc and start both name the current
// instruction, so a report points at it even when next is already past it. Clearing frames_changed
// lets the caller see afterwards whether the handler it ran stored the frames itself.
#define SYNC_OUT(next_ip)                                                                          \
    do {                                                                                           \
        st.pc = PC_OF(ip);                                                                         \
        st.start = st.pc;                                                                          \
        st.next = PC_OF(next_ip);                                                                  \
        st.top = TOP();                                                                            \
        st.floor = static_cast<uint32_t>(floor_p - S);                                             \
        st.frames_changed = false;                                                                 \
    } while (0)
// An offset that has not run yet holds the byte of L_Decode, so no separate test for undecoded
// code is needed on the way.
#define DISPATCH() goto* kLabels[handlers[ip - code]]
// A turn that never waits must jump back or call again and again: the budget
// counts those (and the out-of-line instructions), so straight code runs uncounted.
#define COUNT_STEP()                                                                               \
    if (kCounted && remaining-- == 0) [[unlikely]] {                                               \
        goto out_of_budget;                                                                        \
    }
// The length includes the opcode's two bytes: 2 for a bare instruction, 6 with a 32-bit operand,
// 10 with a variable operand (flags at 2, name hash at 4, slot or hint at 8).
#define NEXT(length)                                                                               \
    do {                                                                                           \
        ip += (length);                                                                            \
        DISPATCH();                                                                                \
    } while (0)
// Continues at taken_ip or else at other_ip, as a branch (not a select) so that
// the next dispatch does not wait for the condition.
#define BRANCH(condition, taken_ip, other_ip)                                                      \
    do {                                                                                           \
        if (condition) {                                                                           \
            uint8_t* branch_other = (other_ip);                                                    \
            ip = (taken_ip);                                                                       \
            if (ip < branch_other) {                                                               \
                COUNT_STEP();                                                                      \
            }                                                                                      \
            DISPATCH();                                                                            \
        }                                                                                          \
        ip = (other_ip);                                                                           \
        DISPATCH();                                                                                \
    } while (0)
// Counts from floor_p, not from the bottom of the stack, so an instruction cannot take its
// caller's entries. fault sets the yield, and reload_frame then leaves the turn.
#define NEED(n)                                                                                    \
    if (sp < floor_p + (n)) [[unlikely]] {                                                         \
        SYNC_OUT(ip);                                                                              \
        st.fault("the stack holds fewer values than the instruction takes");                       \
        goto reload_frame;                                                                         \
    }
// Room for one more entry above the top; growing moves the stack.
#define ROOM()                                                                                     \
    if (sp >= room_end) [[unlikely]] {                                                             \
        uint32_t grow_top = TOP();                                                                 \
        auto grow_floor = static_cast<uint32_t>(floor_p - S);                                      \
        SYNC_OUT(ip);                                                                              \
        if (!st.reserve(0)) {                                                                      \
            goto reload_frame;                                                                     \
        }                                                                                          \
        S = thread.stack.data();                                                                   \
        sp = S + grow_top;                                                                         \
        floor_p = S + grow_floor;                                                                  \
        room_end = S + thread.stack.size() - 8;                                                    \
    }
// The out-of-line handlers take the opcode and operands and leave in st.pc
// where the frame continues.
#define SLOW(call)                                                                                 \
    {                                                                                              \
        uint16_t op = load_u16le(ip);                                                              \
        uint8_t* operand = ip + 2;                                                                 \
        SYNC_OUT(operand + decoded_of(op).operand_bytes);                                          \
        st.pc = st.next;                                                                           \
        call;                                                                                      \
        if (!st.frames_changed) {                                                                  \
            st.store(st.pc);                                                                       \
        }                                                                                          \
        goto reload_frame;                                                                         \
    }
// Whether rel bytes after p stays inside the code or at its end. The target is
// then p + rel, one addition after the operand's load on the way to the next
// instruction.
#define IN_CODE(p, rel) ((rel) >= code - (p) && (rel) <= code + size - (p))
// Continues rel bytes after next_ip, or faults outside the code.
#define JUMP(rel, next_ip)                                                                         \
    {                                                                                              \
        int32_t jump_rel = (rel);                                                                  \
        if (!IN_CODE(next_ip, jump_rel)) [[unlikely]] {                                            \
            SYNC_OUT(next_ip);                                                                     \
            st.fault("a jump leads outside the code");                                             \
            goto reload_frame;                                                                     \
        }                                                                                          \
        ip = (next_ip) + jump_rel;                                                                 \
        if (jump_rel < 0) {                                                                        \
            COUNT_STEP();                                                                          \
        }                                                                                          \
        DISPATCH();                                                                                \
    }

// The integer local that the variable operand at p names, as a stack index
// checked against the top (a negative slot wraps round above it).
#define LOCAL_SLOT(p)                                                                              \
    (uint64_t{local_base} + static_cast<uint64_t>(static_cast<int16_t>(load_u16le((p) + 8))))
// With a base of 3, slot -1 is entry 2 and passes; slot -5 wraps to 2^64 - 2 and fails the same
// single test that catches slots above the top.
#define IN_STACK(slot) ((slot) < static_cast<uint64_t>(sp - S))

// Producers of a fused instruction: they set produced and after, or leave for
// the opcode's own handler when the variable is not an integer at hand.
#define PRODUCE_Const                                                                              \
    produced = load_i32le(ip + 2);                                                                 \
    after = ip + 6;
// The integer local that the load at ip names, else the load's own handler.
#define LOCAL_INT_OR_LOAD(slot)                                                                    \
    uint64_t slot = LOCAL_SLOT(ip);                                                                \
    if (!IN_STACK(slot) || S[slot].kind != ValueKind::Int) [[unlikely]] {                          \
        goto L_Load;                                                                               \
    }
// ip stays on the load and only after moves on. When the variable turns out not to be an integer,
// L_Load can thus run the whole instruction from its start.
#define PRODUCE_Local                                                                              \
    {                                                                                              \
        LOCAL_INT_OR_LOAD(slot)                                                                    \
        produced = S[slot].i;                                                                      \
        after = ip + 10;                                                                           \
    }
// The low three bits of the flags select the step. Starting from 4, PreInc and PostInc both leave
// 5 in the variable, but PreInc produces 5 and PostInc 4. The integer test comes before the step,
// because L_Load would otherwise step the variable a second time.
#define PRODUCE_LocalStep                                                                          \
    {                                                                                              \
        LOCAL_INT_OR_LOAD(slot)                                                                    \
        uint32_t mode = load_u16le(ip + 2) & 7u;                                                   \
        int32_t before = S[slot].i;                                                                \
        bool up = mode == static_cast<uint32_t>(IncMode::PreInc) ||                                \
                  mode == static_cast<uint32_t>(IncMode::PostInc);                                 \
        S[slot].i = up ? wrap_add(before, 1) : wrap_sub(before, 1);                                \
        produced = mode >= static_cast<uint32_t>(IncMode::PostInc) ? before : S[slot].i;           \
        after = ip + 10;                                                                           \
    }
// The operand carries a hint for finding the global quickly. A null from at_hint, or a global that
// is not an integer, hands the instruction to L_Load before anything has changed.
#define PRODUCE_Global                                                                             \
    {                                                                                              \
        Value* g =                                                                                 \
            vm.globals.at_hint(load_u32le(ip + 4), static_cast<int16_t>(load_u16le(ip + 8)));      \
        if (!g || g->kind != ValueKind::Int) [[unlikely]] {                                        \
            goto L_Load;                                                                           \
        }                                                                                          \
        produced = g->i;                                                                           \
        after = ip + 10;                                                                           \
    }

// Consumers: what follows takes produced at once. When it cannot (the entry
// below or the variable is not an integer, or the budget ends first), produced
// is pushed and the next instruction runs on its own.
#define CONSUME_Push                                                                               \
    ROOM();                                                                                        \
    *sp++ = int_value(produced);                                                                   \
    ip = after;                                                                                    \
    DISPATCH();
// The entry below is the left operand, produced the right one: 7 on the stack and 3 produced give
// 10 for Add and 4 for Sub, written over the 7. Any opcode but Add subtracts, so this consumer
// fits those two alone.
#define CONSUME_Arith                                                                              \
    if (sp <= floor_p || sp[-1].kind != ValueKind::Int) {                                          \
        goto push_produced;                                                                        \
    }                                                                                              \
    sp[-1] = int_value(load_u16le(after) == kAdd ? wrap_add(sp[-1].i, produced)                    \
                                                 : wrap_sub(sp[-1].i, produced));                  \
    ip = after + 2;                                                                                \
    DISPATCH();
// after points at a constant push of 6 bytes, then Add or Sub with 2, so 8 bytes are consumed.
// Here produced is the left operand and the constant the right one, and just the result reaches
// the stack.
#define CONSUME_KArith                                                                             \
    ROOM();                                                                                        \
    *sp++ = int_value(load_u16le(after + 6) == kAdd ? wrap_add(produced, load_i32le(after + 2))    \
                                                    : wrap_sub(produced, load_i32le(after + 2)));  \
    ip = after + 8;                                                                                \
    DISPATCH();
// From after on come a constant push (6 bytes), a comparison (2) and a conditional jump (6); the
// distance counts from the byte behind them, at 14. Comparing the outcome with "the jump is Jt"
// serves both jumps: Jt is taken when the comparison holds, Jf when it does not. The target is not
// checked here, so this form may be chosen only when it lies inside the code.
#define CONSUME_KCmpJump                                                                           \
    BRANCH(compare_holds(load_u16le(after + 6), produced, load_i32le(after + 2)) ==                \
               (load_u16le(after + 8) == kJt),                                                     \
           after + 14 + load_i32le(after + 10), after + 14);
// The left operand comes from the stack and the right one is produced. After --sp the integer is
// still readable in its entry, which nothing has overwritten. As in the constant form, the jump
// target has to be known to lie inside the code.
#define CONSUME_CmpJump                                                                            \
    if (sp <= floor_p || sp[-1].kind != ValueKind::Int) {                                          \
        goto push_produced;                                                                        \
    }                                                                                              \
    --sp;                                                                                          \
    BRANCH(compare_holds(load_u16le(after), sp->i, produced) == (load_u16le(after + 2) == kJt),    \
           after + 8 + load_i32le(after + 4), after + 8);
// The assignment's operand is laid out like a load's, so LOCAL_SLOT works on after as well. A
// variable that does not hold an integer yet is left to the assignment's own handler, which finds
// produced on the stack as usual.
#define CONSUME_SetLocal                                                                           \
    {                                                                                              \
        uint64_t slot = LOCAL_SLOT(after);                                                         \
        if (!IN_STACK(slot) || S[slot].kind != ValueKind::Int) {                                   \
            goto push_produced;                                                                    \
        }                                                                                          \
        assign_int(S[slot], load_u16le(after), produced, load_u32le(after + 4));                   \
    }                                                                                              \
    ip = after + 10;                                                                               \
    DISPATCH();
// Works like the local form, with the variable found through the global hint. Both give up before
// they write, so push_produced can still run the assignment in full.
#define CONSUME_SetGlobal                                                                          \
    {                                                                                              \
        Value* g = vm.globals.at_hint(load_u32le(after + 4),                                       \
                                      static_cast<int16_t>(load_u16le(after + 8)));                \
        if (!g || g->kind != ValueKind::Int) {                                                     \
            goto push_produced;                                                                    \
        }                                                                                          \
        assign_int(*g, load_u16le(after), produced, load_u32le(after + 4));                        \
    }                                                                                              \
    ip = after + 10;                                                                               \
    DISPATCH();

// Pastes one producer and one consumer into a label named after both: L_LocalKArith loads a local
// and adds or subtracts a constant. The producer either leaves for L_Load or sets produced and
// after, which is all that the consumer relies on.
#define FUSED_HANDLER(producer, consumer)                                                          \
    L_##producer##consumer : {PRODUCE_##producer CONSUME_##consumer}
#define FUSED_FROM(producer)                                                                       \
    FUSED_HANDLER(producer, Arith)                                                                 \
    FUSED_HANDLER(producer, KArith)                                                                \
    FUSED_HANDLER(producer, KCmpJump)                                                              \
    FUSED_HANDLER(producer, CmpJump)                                                               \
    FUSED_HANDLER(producer, SetLocal)                                                              \
    FUSED_HANDLER(producer, SetGlobal)

// Each handler that gives up its cached state comes back here. The order of the tests matters: a
// yield or fault has to end the turn before more code runs, and load reads the last frame, so
// there must be one.
reload_frame:
    if (st.yield != Yield::None) {
        goto finished;
    }
    if (thread.frames.empty() || thread.ended) {
        st.yield = Yield::Yielded;
        goto finished;
    }
    // Every out-of-line instruction counts, as it may have jumped or called.
    if (kCounted && remaining-- == 0) {
        st.yield = Yield::Budget;
        goto finished;
    }
    st.load();
    // A frame without an object has no code to run. It is returned from at once, and the loop
    // looks at whatever frame is then on top.
    if (st.object == nullptr) {
        op_return(st);
        goto reload_frame;
    }
    if (st.pc > st.size) {
        // A position past the code (a function offset of a damaged file).
        st.frames_changed = false;
        st.fault("a truncated instruction");
        goto reload_frame;
    }
    code = st.code;
    size = st.size;
    handlers = st.object->handlers();
    // Fetched anew at each load: the array appears once a system call has run in this code, and
    // that first call comes back through reload_frame, so the calls after it can use the array.
    syscall_sites = st.object->syscall_sites_if_made();
    ip = code + st.pc;
    S = thread.stack.data();
    sp = S + st.top;
    floor_p = S + st.floor;
    room_end = S + thread.stack.size() - 8;
    local_base = st.frame().local_base;
    DISPATCH();

// Jumps and calls set ip to their target before they count the step. The stored position is
// therefore the target, and the next turn goes on there without taking the jump again.
out_of_budget:
    SYNC_OUT(ip);
    st.store(PC_OF(ip));
    st.yield = Yield::Budget;
    goto reload_frame;

L_Decode : {
    // The first run at this offset: the instruction must lie inside the code.
    uint32_t pc = PC_OF(ip);
    // Widened so that a position near the top of the range cannot wrap. The opcode is checked
    // first, because the length of the operands is known only once it has been read.
    if (uint64_t{pc} + 2 > size) {
        SYNC_OUT(ip);
        st.fault(pc == size ? "the code ends without a return" : "a truncated instruction");
        goto reload_frame;
    }
    // These checks run when an offset is decoded and not again: later runs go straight to the
    // chosen handler, which reads its fixed operands unchecked.
    if (uint64_t{pc} + 2 + decoded_of(load_u16le(ip)).operand_bytes > size) {
        SYNC_OUT(ip);
        st.fault("a truncated instruction");
        goto reload_frame;
    }
    Handler chosen = choose_handler(code, size, pc);
    // Only this offset is marked, even when the handler covers several instructions. A jump into
    // the middle of a fused group finds its own offset undecoded and gets a handler that starts
    // there.
    handlers[pc] = static_cast<uint8_t>(chosen);
    goto* kLabels[static_cast<size_t>(chosen)];
}

// The producer must not run again, since a LocalStep has already changed its variable. Its value
// is pushed as a plain load would have left it, and after leads to the instruction that could not
// be fused.
push_produced:
    CONSUME_Push

        L_LocalIncLtJt : {
        // The step and test of a counted loop: ++_i < n, then the jump.
        LOCAL_INT_OR_LOAD(slot)
        int32_t stepped = wrap_add(S[slot].i, 1);
        S[slot].i = stepped;
        // The 24 bytes are the load (10), the constant push (6), the comparison (2) and the jump
        // (6), which puts the limit at 12 and the distance at 20. For a limit of 10, a variable at
        // 8 becomes 9 and jumps; the next round makes it 10, and the loop goes on behind the jump.
        BRANCH(stepped < load_i32le(ip + 12), ip + 24 + load_i32le(ip + 20), ip + 24);
    }
L_LocalAddLocal : {
    // _s += _i over two integer locals; any other target takes the general way.
    LOCAL_INT_OR_LOAD(slot)
    uint64_t target = LOCAL_SLOT(ip + 10);
    // The assignment follows the 10-byte load, so its operand is read from ip + 10. Nothing has
    // been written yet, and the general pair can start over from ip.
    if (!IN_STACK(target) || S[target].kind != ValueKind::Int) [[unlikely]] {
        goto L_LocalSetLocal;
    }
    assign_int(S[target], kAddSetPop, S[slot].i, load_u32le(ip + 14));
    NEXT(20);
}

// An undefined opcode is reported but does not end the thread. Its two bytes are skipped, and the
// frame already holds the position behind them while the report runs.
L_Invalid : {
    uint16_t op = load_u16le(ip);
    SYNC_OUT(ip + 2);
    st.store(PC_OF(ip + 2));
    report(vm, sjis_format("コード[%04X]は定義されていません", op));
    NEXT(2);
}

// Or-ing the kinds tests both operands with one branch, which relies on ValueKind::Int being 0.
// Otherwise int_operand converts each side; both are read before set_int replaces the left entry,
// and the right entry is released as it is popped.
#define INT_BINARY(name, expr)                                                                     \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        Value& u = sp[-2];                                                                         \
        Value& v = sp[-1];                                                                         \
        if ((static_cast<uint16_t>(u.kind) | static_cast<uint16_t>(v.kind)) == 0) {                \
            int32_t a = u.i;                                                                       \
            int32_t b = v.i;                                                                       \
            u = int_value(expr);                                                                   \
            --sp;                                                                                  \
            NEXT(2);                                                                               \
        }                                                                                          \
        int32_t a = int_operand(u);                                                                \
        int32_t b = int_operand(v);                                                                \
        set_int(u, expr);                                                                          \
        release(*--sp);                                                                            \
        NEXT(2);                                                                                   \
    }
// The left operand is sp[-2]. Both are converted before set_float replaces the left entry, so a
// record held there is released only after its use.
#define FLOAT_BINARY(name, expr)                                                                   \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        float a = float_operand(sp[-2]);                                                           \
        float b = float_operand(sp[-1]);                                                           \
        set_float(sp[-2], expr);                                                                   \
        release(*--sp);                                                                            \
        NEXT(2);                                                                                   \
    }
// yes is the integer left for a true comparison, as it differs between the opcodes; a false one
// leaves 0.
#define FLOAT_COMPARE(name, expr, yes)                                                             \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        float a = float_operand(sp[-2]);                                                           \
        float b = float_operand(sp[-1]);                                                           \
        set_int(sp[-2], (expr) ? (yes) : 0);                                                       \
        release(*--sp);                                                                            \
        NEXT(2);                                                                                   \
    }
// Unless both operands are strings the result is 0 whatever the test is. The comparison is
// finished before set_int drops the left string.
#define STRING_COMPARE(name, test)                                                                 \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        bool strings = sp[-2].kind == ValueKind::String && sp[-1].kind == ValueKind::String;       \
        bool holds = strings && (compare_strings(sp[-2].s, sp[-1].s) test 0);                      \
        set_int(sp[-2], holds ? 1 : 0);                                                            \
        release(*--sp);                                                                            \
        NEXT(2);                                                                                   \
    }
// Compares identity, not contents: the same kind and the same record. Two arrays with equal
// elements count as different, and so do two values that are not arrays.
#define ARRAY_COMPARE(name, want_same)                                                             \
    L_##name : {                                                                                   \
        NEED(2);                                                                                   \
        bool same =                                                                                \
            is_array_kind(sp[-2].kind) && sp[-2].kind == sp[-1].kind && sp[-2].a == sp[-1].a;      \
        set_int(sp[-2], same == (want_same) ? 1 : 0);                                              \
        release(*--sp);                                                                            \
        NEXT(2);                                                                                   \
    }

    // Ge, FLt and FGe leave -1 for true, the other comparisons 1; the jumps only ask for nonzero.
    // FDiv replaces a zero divisor by 0.00001, so 2 / 0 gives about 200000. Shift counts use their
    // low five bits, so 33 shifts by 1, and Shl works on the unsigned value to keep the sign bit
    // out of signed overflow. LAnd and LOr get both operands already evaluated.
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

L_CmpJump : {
    // Both integers: the compare takes the jump that follows it at once.
    NEED(2);
    // The same test for two integers as in INT_BINARY. The entries hold no references, so both can
    // be dropped by moving sp alone and still be read just after.
    if ((static_cast<uint16_t>(sp[-2].kind) | static_cast<uint16_t>(sp[-1].kind)) == 0) {
        sp -= 2;
        BRANCH(compare_holds(load_u16le(ip), sp[0].i, sp[1].i) == (load_u16le(ip + 2) == kJt),
               ip + 8 + load_i32le(ip + 4), ip + 8);
    }
    // With any other kind the comparison runs by its own plain handler and leaves its result on
    // the stack. The jump behind it is then dispatched as a separate instruction.
    goto* kLabels[static_cast<size_t>(decoded_of(load_u16le(ip)).handler)];
}
#undef FLOAT_BINARY
#undef FLOAT_COMPARE
#undef STRING_COMPARE
#undef ARRAY_COMPARE

L_SAddInPlace : {
    // Stored at once into a local that alone holds a string long enough, the
    // result is written over that string (as a std::string keeps its room).
    NEED(2);
    Value& u = sp[-2];
    Value& v = sp[-1];
    if (u.kind == ValueKind::String && v.kind == ValueKind::String) {
        // The assignment begins two bytes on, so its slot lies at ip + 10 and its name hash at ip
        // + 6.
        int64_t slot = int64_t{local_base} + static_cast<int16_t>(load_u16le(ip + 10));
        // A string's length counts its closing zero: "ab" has length 3, so left is 2.
        int64_t left = u.s->length - 1;
        int64_t right = v.s->length - 1;
        // The slot has to lie below both operands. A single reference means that neither operand
        // is this string, so the copies cannot overlap and no other holder sees the change. The
        // present length is taken as the room: over a string of length 11, "abc" and "de" need 3 +
        // 2 + 1 = 6 and fit, after which the length is 6 and a result needing 8 takes the general
        // way.
        if (slot >= 0 && S + slot < sp - 2 && S[slot].kind == ValueKind::String &&
            S[slot].s->refs == 1 && S[slot].s->length >= left + right + 1) {
            Value& place = S[slot];
            StringRecord* kept = place.s;
            std::memcpy(kept->bytes(), u.s->bytes(), static_cast<size_t>(left));
            // One byte more than right, to bring the closing zero along.
            std::memcpy(kept->bytes() + left, v.s->bytes(), static_cast<size_t>(right) + 1);
            // The result is no longer than the string it replaces, so the size limits that L_SAdd
            // checks need no look here.
            kept->length = static_cast<int32_t>(left + right + 1);
            place.hash = load_u32le(ip + 6);
            place.storage = StorageClass::Local;
            release(u);
            release(v);
            sp -= 2;
            NEXT(12);
        }
    }
    // Only the addition runs there; the assignment behind it follows as an instruction of its own.
    goto L_SAdd;
}
L_SAdd : {
    NEED(2);
    Value& u = sp[-2];
    Value& v = sp[-1];
    if (u.kind == ValueKind::String && v.kind == ValueKind::String) {
        // The joined string is made while both operands are still held. The left reference is
        // dropped only then, and the right one when its entry is popped.
        StringRecord* joined = concat_strings(u.s, v.s);
        release(u);
        u = string_value(joined);
    } else {
        // If either operand is not a string the result is an empty string, not a fault.
        release(u);
        u = string_value(new_string(""));
    }
    release(*--sp);
    // Short strings skip the sync and the check. The right operand is already popped, so the top
    // handed to st includes just the result, and a thread over its limit ends with a stack that
    // agrees with its frame.
    if (u.s->length >= kThreadRecordCheckBytes) [[unlikely]] {
        SYNC_OUT(ip + 2);
        if (!st.string_made(u.s)) {
            goto reload_frame;
        }
    }
    NEXT(2);
}
L_SNe : {
    NEED(2);
    bool strings = sp[-2].kind == ValueKind::String && sp[-1].kind == ValueKind::String;
    bool equal = strings && compare_strings(sp[-2].s, sp[-1].s) == 0;
    // Operands that are not both strings count as unequal and give 1. STRING_COMPARE would give 0
    // for them, which is why this comparison has a handler of its own.
    set_int(sp[-2], equal ? 0 : 1);
    release(*--sp);
    NEXT(2);
}

L_LNot:
    NEED(1);
    // The operand is converted before set_int runs, so a record in the entry is released after it
    // was looked at.
    set_int(sp[-1], int_operand(sp[-1]) == 0 ? 1 : 0);
    NEXT(2);
L_Nop:
L_Nop2:
L_Nop3:
    NEXT(2);
L_Not:
    NEED(1);
    set_int(sp[-1], ~int_operand(sp[-1]));
    NEXT(2);
L_Neg:
    NEED(1);
    // The wrapping subtraction keeps the lowest integer defined: negating -2147483648 gives the
    // same value again.
    set_int(sp[-1], wrap_sub(0, int_operand(sp[-1])));
    NEXT(2);
L_FNeg:
    NEED(1);
    set_float(sp[-1], -float_operand(sp[-1]));
    NEXT(2);

// The plain push of a constant is a producer and consumer pair too, under the opcode's own label.
// The pairs below cover the constant, local, stepped local and global producers.
L_PushInt : { PRODUCE_Const CONSUME_Push }
    FUSED_HANDLER(Const, Arith)
    FUSED_HANDLER(Const, KArith)
    FUSED_HANDLER(Const, KCmpJump)
    FUSED_HANDLER(Const, CmpJump)
    FUSED_HANDLER(Const, SetLocal)
    FUSED_HANDLER(Const, SetGlobal)
    FUSED_HANDLER(Local, Push)
    FUSED_FROM(Local)
    FUSED_HANDLER(LocalStep, Push)
    FUSED_FROM(LocalStep)
    FUSED_HANDLER(Global, Push)
    FUSED_FROM(Global)
L_PushFloat : {
    ROOM();
    Value v;
    v.kind = ValueKind::Float;
    // The operand holds the float's bits. They are copied as an integer, so no conversion changes
    // them.
    v.i = load_i32le(ip + 2);
    *sp++ = v;
    NEXT(6);
}
L_PushStr : {
    uint16_t len = load_u16le(ip + 2);
    // Decoding checked the fixed operand only. The string's own bytes are of variable number and
    // are checked here.
    if (size - PC_OF(ip + 4) < len) {
        SYNC_OUT(ip + 4);
        st.fault("a truncated string");
        goto reload_frame;
    }
    // Room comes before the string is made: ROOM may leave the handler, and a string made earlier
    // would then have no owner.
    ROOM();
    std::string_view bytes(reinterpret_cast<const char*>(ip + 4), len);
    // One closing zero stored in the code is not part of the text: the bytes of "ab" plus a zero
    // have len 3 and give a two-byte string. The step to the next instruction still uses the full
    // len.
    if (!bytes.empty() && bytes.back() == '\0') {
        bytes.remove_suffix(1);
    }
    *sp++ = string_value(new_string(bytes));
    NEXT(4 + len);
}
L_Pop:
    NEED(1);
    release(*--sp);
    NEXT(2);
L_Jmp:
    // The distance counts from the end of this 6-byte instruction, so -6 would jump to the
    // instruction itself.
    JUMP(load_i32le(ip + 2), ip + 6);
L_JmpIn : {
    int32_t rel = load_i32le(ip + 2);
    // No range check, so this form depends on its target having been checked when the handler was
    // chosen. A forward jump cannot make a loop by itself and goes uncounted.
    ip += 6 + rel;
    if (rel < 0) {
        COUNT_STEP();
    }
    DISPATCH();
}

// The In forms jump to a target already found inside the code.
#define CONDITIONAL_JUMP(name, when, target_checked)                                               \
    L_##name : {                                                                                   \
        NEED(1);                                                                                   \
        Value& v = sp[-1];                                                                         \
        bool truth = false;                                                                        \
        if (v.kind == ValueKind::Int) {                                                            \
            truth = v.i != 0;                                                                      \
            --sp;                                                                                  \
        } else {                                                                                   \
            truth = is_true(v);                                                                    \
            release(*--sp);                                                                        \
        }                                                                                          \
        if (target_checked) {                                                                      \
            BRANCH(truth == (when), ip + 6 + load_i32le(ip + 2), ip + 6);                          \
        }                                                                                          \
        if (truth == (when)) {                                                                     \
            JUMP(load_i32le(ip + 2), ip + 6);                                                      \
        }                                                                                          \
        NEXT(6);                                                                                   \
    }
    // Jt and Jf check the distance only when they take the jump, so a bad distance faults on the
    // run that would use it. In all four forms the tested value is popped whether or not the jump
    // is taken.
    CONDITIONAL_JUMP(Jt, true, false)
    CONDITIONAL_JUMP(Jf, false, false)
    CONDITIONAL_JUMP(JtIn, true, true)
    CONDITIONAL_JUMP(JfIn, false, true)
#undef CONDITIONAL_JUMP

L_ToInt:
    NEED(1);
    // Floats are cut to an integer; strings and arrays become 0 and lose their reference in
    // set_int.
    if (sp[-1].kind == ValueKind::Float) {
        set_int(sp[-1], truncate_to_int(sp[-1].f));
    } else if (sp[-1].kind != ValueKind::Int) {
        set_int(sp[-1], 0);
    }
    NEXT(2);
L_ToFloat:
    NEED(1);
    if (sp[-1].kind != ValueKind::Float) {
        set_float(sp[-1], float_operand(sp[-1]));
    }
    NEXT(2);

L_Load : {
    // String locals take the direct path; integer ones have fused handlers.
    if (load_u16le(ip + 2) == kLocalStringFlags) {
        int64_t slot = int64_t{local_base} + static_cast<int16_t>(load_u16le(ip + 8));
        if (slot >= 0 && S + slot < sp && S[slot].kind == ValueKind::String) {
            // ROOM may move the stack, so the variable is read after it, through the index and the
            // new S.
            ROOM();
            Value v = S[slot];
            // The stack entry becomes a second owner of the string. Its reference is counted here
            // and given back when the entry is released.
            ++v.s->refs;
            v.hash = 0;
            v.storage = StorageClass::Local;
            *sp++ = v;
            NEXT(10);
        }
    }
    SLOW(op_load(st, operand));
}
L_LoadElem:
    SLOW(op_load_element(st, operand));

L_Call:
L_CallVoid : {
    // A call site that has resolved its function enters it here.
    uint32_t hash = load_u32le(ip + 2);
    // Holds the index into vm.resolved_calls plus one.
    uint32_t cache = load_u32le(ip + 6);
    auto argc = static_cast<int16_t>(load_u16le(ip + 10));
    bool keep = load_u16le(ip) == static_cast<uint16_t>(Opcode::Call);
    uint32_t entry = cache - 1; // no entry (0) wraps round
    // The hash is compared as well, so an index that belongs to another function is not used. Too
    // few arguments, a negative count or a full frame stack also go to op_call, which deals with
    // them out of line.
    if (entry < vm.resolved_calls.size() && vm.resolved_calls[entry].hash == hash && argc >= 0 &&
        sp - floor_p >= argc && thread.frames.size() < kMaxFrames) {
        ROOM();
        CodePos target = vm.resolved_calls[entry].pos;
        *sp++ = int_value(argc);
        uint32_t top = TOP();
        // The arguments and their count pass to the callee. With 10 entries of which 2 are
        // arguments, the count makes the top 11 and the caller keeps 11 - 3 = 8; the result will
        // later land at entry 8.
        uint32_t caller_top = top - (static_cast<uint32_t>(argc) + 1);
        Frame& caller = thread.frames.back();
        // L_Ret reads this to decide whether the caller gets a result, so it is set on the
        // caller's frame, together with the position behind this 12-byte instruction.
        caller.result_mode = keep ? ResultMode::Keep : ResultMode::Drop;
        caller.pos.offset = PC_OF(ip + 12);
        caller.stack_top = caller_top;
        // Copied before the new frame is added, since the reference to the caller may not survive
        // that.
        int16_t line = caller.line;
        Frame& callee = thread.frames.emplace_back();
        callee.pos = target;
        callee.line = line;
        callee.local_base = top;
        callee.stack_top = top;
        // Only a callee in the same object can go on with the cached code, handlers and system
        // call sites. An offset past the code also goes back to reload_frame, which faults on it.
        if (target.object != st.object || target.offset > size) {
            goto reload_frame;
        }
        floor_p = S + caller_top;
        local_base = top;
        ip = code + target.offset;
        // A parameter check that opens the function sees the count just pushed.
        if (handlers[target.offset] == static_cast<uint8_t>(Handler::ParamsIn)) {
            int16_t m = static_cast<int16_t>(load_u16le(ip + 2));
            // One kind byte follows for each parameter, so the check is 4 + m bytes long and is
            // skipped when it would pass. In all other cases ip stays on it and its own handler
            // decides.
            if (m <= argc && kinds_match(ip + 4, sp - 1, m)) {
                ip += 4 + m;
            }
        }
        // Counted after the callee's state is complete: if the budget ends here, the thread
        // resumes inside the function and does not call it again.
        COUNT_STEP();
        DISPATCH();
    }
    SLOW(op_call(st, keep, operand));
}
L_Ret : {
    // A return to a caller that continues, with no cleanup pending, stays here.
    size_t depth = thread.frames.size();
    // An empty position in the caller means that it has no code to go on with; op_return handles
    // that, and pending cleanups as well.
    if (depth > 1 && thread.frames.back().seen().cleanup_target.empty() &&
        !thread.frames[depth - 2].pos.empty()) {
        Frame& caller = thread.frames[depth - 2];
        // The caller's top is where the arguments began. If it is 8, everything from entry 8 up is
        // released and the result, if kept, is put at 8, making the new top 9.
        sp = collapse_call_values(S + caller.stack_top, sp, caller.result_mode == ResultMode::Keep);
        thread.frames.pop_back();
        // Stored at once, because reload_frame reads the top from the frame when the caller lies
        // in another object.
        caller.stack_top = TOP();
        if (caller.pos.object != st.object || caller.pos.offset > size) {
            goto reload_frame;
        }
        // The depth was taken before the pop, so the caller's own caller is at depth - 3. A caller
        // that is the bottom frame has nothing below it and gets floor 0.
        floor_p = S + (depth > 2 ? thread.frames[depth - 3].stack_top : 0);
        local_base = caller.local_base;
        ip = code + caller.pos.offset;
        DISPATCH();
    }
    SLOW(op_return(st));
}
L_ParamsIn : {
    // The usual case stays here: enough arguments, each of its declared kind.
    int16_t m = static_cast<int16_t>(load_u16le(ip + 2));
    // The count lies right below local_base. It has to be inside this frame's part of the stack
    // before it may be read.
    if (local_base >= 1 && S + local_base - 1 >= floor_p && S + local_base - 1 < sp) {
        Value* count = S + local_base - 1;
        // More arguments than parameters are accepted. The count's own claim is not enough: m
        // entries must also lie between the floor and the count, as kinds_match reads them
        // unchecked.
        if (count->kind == ValueKind::Int && count->i >= m && count - floor_p >= m &&
            kinds_match(ip + 4, count, m)) {
            NEXT(4 + m);
        }
    }
    goto L_Params;
}
L_Params:
    SLOW(op_params(st, operand));
L_Locals:
    SLOW(op_locals(st, operand));
L_Sys:
L_SysVoid : {
    // A call site that found its handler before calls it here; a call that
    // pushed its one result goes on in place, anything else (a wait, a yield,
    // changed frames, a result count to mend) takes the general tail.
    uint16_t site = syscall_sites ? syscall_sites[ip - code] : 0;
    auto argc = static_cast<int16_t>(load_u16le(ip + 6));
    // A site of 0 means that no handler has been found for this call yet, and op_syscall looks it
    // up; other numbers are the entry's index plus one.
    if (site != 0 && argc >= 0 && sp - floor_p >= argc) {
        const SyscallEntry& entry = vm.syscalls.entries[site - 1u];
        Frame& frame = thread.frames.back();
        // The handler works on the frame, not on the locals here, so the frame gets the position
        // behind the call and the current top before the handler runs.
        frame.pos.offset = PC_OF(ip + 8);
        frame.stack_top = TOP();
        size_t depth = thread.frames.size();
        // Kept as an index because the handler may grow the stack and move it.
        auto floor_index = static_cast<uint32_t>(floor_p - S);
        bool keep = load_u16le(ip) == static_cast<uint16_t>(Opcode::Sys);
        SyscallArgs args{vm, thread, argc, keep, TOP() - static_cast<uint32_t>(argc), &st.yield};
        SyscallResult result = entry.handler(args);
        // Exactly one pushed result is expected: with a top of 12 and 2 arguments, base is 10 and
        // the frame's top must now be 13. The depth is compared before frame.stack_top is read,
        // since a handler that added frames may have moved this one.
        if (result == SyscallResult::Done && !entry.control_transfer && st.yield == Yield::None &&
            thread.frames.size() == depth &&
            frame.stack_top == args.base + static_cast<uint32_t>(argc) + 1) [[likely]] {
            S = thread.stack.data();
            floor_p = S + floor_index;
            room_end = S + thread.stack.size() - 8;
            // Collapsing from base removes the arguments together with the call's values. In the
            // example above the new top is 11 when the result is kept and 10 when it is not.
            sp = collapse_call_values(S + args.base, S + frame.stack_top, keep);
            ip += 8;
            DISPATCH();
        }
        // The state as the out-of-line way leaves it: S and sp still agree.
        SYNC_OUT(ip + 8);
        st.pc = st.next;
        finish_syscall(st, entry, result, args);
        // Some results change the frames, and those handlers store them themselves; storing again
        // would overwrite the position of whatever frame is now on top.
        if (!st.frames_changed) {
            st.store(st.pc);
        }
        goto reload_frame;
    }
    SLOW(op_syscall(st, op == static_cast<uint16_t>(Opcode::Sys), operand));
}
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
    // Without a line hook nothing here changes the frames or the stack: the
    // loop's state stays as it is.
    if (!vm.hooks.line) {
        // The read marks and the frame's line are brought up to date without leaving the cached
        // state, which keeps this frequent instruction cheap.
        note_line(vm, thread, *st.object, static_cast<int16_t>(load_u16le(ip + 2)));
        NEXT(4);
    }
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

// Integer values into integer locals or hinted globals directly.
#define ASSIGN_INT(name, update, keep_result)                                                      \
    L_##name : {                                                                                   \
        uint16_t flags = load_u16le(ip + 2);                                                       \
        Value* v = nullptr;                                                                        \
        if (flags == kLocalIntFlags) {                                                             \
            int64_t slot = int64_t{local_base} + static_cast<int16_t>(load_u16le(ip + 8));         \
            if (slot >= 0 && S + slot < sp) {                                                      \
                v = S + slot;                                                                      \
            }                                                                                      \
        } else if (flags == kGlobalIntFlags) {                                                     \
            v = vm.globals.at_hint(load_u32le(ip + 4), static_cast<int16_t>(load_u16le(ip + 8)));  \
        }                                                                                          \
        if (v && v->kind == ValueKind::Int && sp > floor_p && sp[-1].kind == ValueKind::Int &&     \
            v != sp - 1) {                                                                         \
            int32_t t = sp[-1].i;                                                                  \
            v->i = (update);                                                                       \
            if (uint32_t name = load_u32le(ip + 4); v->hash != name) {                             \
                v->hash = name;                                                                    \
            }                                                                                      \
            if (keep_result) {                                                                     \
                sp[-1] = int_value(v->i);                                                          \
            } else {                                                                               \
                --sp;                                                                              \
            }                                                                                      \
            NEXT(10);                                                                              \
        }                                                                                          \
        SLOW(op_assign(st, op, operand));                                                          \
    }
    // The forms differ in the update and in whether the value stays. With 5 in the variable and 3
    // on top, AddSet leaves 8 in both places, while AddSetPop leaves 8 in the variable and drops
    // the top entry.
    ASSIGN_INT(SetIPop, t, false)
    ASSIGN_INT(AddSet, wrap_add(v->i, t), true)
    ASSIGN_INT(AddSetPop, wrap_add(v->i, t), false)
    ASSIGN_INT(SubSet, wrap_sub(v->i, t), true)
    ASSIGN_INT(SubSetPop, wrap_sub(v->i, t), false)
#undef ASSIGN_INT

L_SetSPop : {
    // A string into a local: the variable takes over the stack entry's reference.
    uint16_t flags = load_u16le(ip + 2);
    // The storage class is in bits 5 to 7 of the flags. The slot may hold any kind of value, since
    // the whole entry is replaced.
    if (((flags >> 5) & 7u) == static_cast<uint16_t>(StorageClass::Local) && sp > floor_p &&
        sp[-1].kind == ValueKind::String) {
        int64_t slot = int64_t{local_base} + static_cast<int16_t>(load_u16le(ip + 8));
        // The target has to lie below the string being stored, or the entry would be assigned to
        // itself and then blanked.
        if (slot >= 0 && S + slot < sp - 1) {
            Value old = S[slot];
            Value v = sp[-1];
            v.hash = load_u32le(ip + 4);
            v.storage = StorageClass::Local;
            // The reference moves without a change to its count. The stack entry is blanked, so
            // that a later release of it cannot give the same reference back twice, and the old
            // value is released once the slot no longer holds it.
            S[slot] = v;
            *--sp = Value();
            release(old);
            NEXT(10);
        }
    }
    SLOW(op_assign(st, op, operand));
}

L_Assign:
    SLOW(op_assign(st, op, operand));
L_Element:
    SLOW(op_element(st, op, operand));

finished:
#undef PC_OF
#undef TOP
#undef SYNC_OUT
#undef DISPATCH
#undef NEXT
#undef BRANCH
#undef NEED
#undef ROOM
#undef SLOW
#undef JUMP
#undef IN_CODE
#undef COUNT_STEP
#undef LOCAL_SLOT
#undef IN_STACK
#undef LOCAL_INT_OR_LOAD
#undef PRODUCE_Const
#undef PRODUCE_Local
#undef PRODUCE_LocalStep
#undef PRODUCE_Global
#undef CONSUME_Push
#undef CONSUME_Arith
#undef CONSUME_KArith
#undef CONSUME_KCmpJump
#undef CONSUME_CmpJump
#undef CONSUME_SetLocal
#undef CONSUME_SetGlobal
#undef FUSED_HANDLER
#undef FUSED_FROM
    // The frames were stored before control came here, so putting back the outer thread is all
    // that is left to do.
    vm.current = outer;
    return st.yield;
}

#pragma GCC diagnostic pop

} // namespace

// A budget of 0 means no limit and selects the variant without counting.
Yield run_thread(Vm& vm, ScriptThread& thread, uint64_t budget) {
    return budget == 0 ? run_turn<false>(vm, thread, 0) : run_turn<true>(vm, thread, budget);
}

// Puts the thread at pos with a new stack and a single frame, dropping whatever it was doing.
// Nothing runs yet: the function starts with the thread's next turn.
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
    // Leaves space for the arguments and the count with entries to spare, as run_turn needs its
    // margin of 8 above the top for pushes.
    if (thread.stack.size() < args.size() + 1 + 16) {
        thread.stack.resize(args.size() + 1 + 256);
    }
    uint32_t top = 0;
    // Pushed last to first, so that argument 1 ends right below the count as in a script's own
    // call. Arguments a and b give the stack b, a, 2 with local_base 3, where slot -2 is a.
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        Value v = *it;
        // The references taken above pass to these entries. The names they carried belong to the
        // place they came from and are cleared.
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

// Needs a running frame with at least one entry, as nothing is checked here. It works on the
// stored frame, not on the state that run_turn caches during a turn.
void pop_value(ScriptThread& thread) {
    Frame& f = thread.frames.back();
    release(thread.stack[--f.stack_top]);
}

// The reference holds until the stack grows; the frame must have an entry.
Value& top_value(ScriptThread& thread) {
    return thread.stack[thread.frames.back().stack_top - 1];
}

// A thread without frames has no top of its own and counts as empty.
uint32_t stack_top(const ScriptThread& thread) {
    return thread.frames.empty() ? 0 : thread.frames.back().stack_top;
}

} // namespace tovrel
