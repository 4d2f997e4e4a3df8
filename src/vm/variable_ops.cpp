// Loads, assignments and compound assignments of variables and array elements.
#include "base/le.h"
#include "base/text_format.h"
#include "vm/interp_ops.h"
#include "vm/script_arithmetic.h"

#include <bit>

namespace tovrel {

namespace {

// The decoded operand of a variable instruction. hint refers to the instruction's own bytes: for a
// local variable it holds the offset in the frame, for the others it is handed to the table's
// lookup.
struct VarRef {
    VarFlags flags;
    uint32_t hash;
    HintSlot hint;
};

// Operand layout, little-endian: flags word at 0, name hash at 2, hint from 6.
VarRef decode_ref(uint8_t* operand) {
    return {decode_var_flags(load_u16le(operand)), load_u32le(operand + 2), HintSlot{operand + 6}};
}

// This reports without a fault, so the callers carry on and must cope with a value of the wrong
// kind.
void report_kind_mismatch(InterpState& st) {
    report(st.vm, sjis_text("発見した変数のタイプが違うエラー\n"
                            "スタックに積まれて居ないのに参照したんではないか？"));
}

// The variable's value as a read of the expected kind sees it; a floating read
// of an integer variable takes its 32 bits as they are.
void check_kind(InterpState& st, const Value& v, ValueKind expected) {
    if (v.kind != expected && !(expected == ValueKind::Float && v.kind == ValueKind::Int)) {
        report_kind_mismatch(st);
    }
}

// Null stands for Local, whose variables live on the stack, and for the values 4 to 7 that the
// three-bit storage field can also hold.
VariableTable* table_of(InterpState& st, StorageClass storage) {
    switch (storage) {
    case StorageClass::Eternal:
        return &st.vm.eternals;
    case StorageClass::Global:
        return &st.vm.globals;
    case StorageClass::ThreadGlobal:
        return &st.t.thread_globals;
    default:
        return nullptr;
    }
}

// The variable's place; created (as an integer 0) when absent and create is set.
// Null after a fault, or when absent and not created.
Value* find_slot(InterpState& st, const VarRef& r, bool create, bool* created = nullptr) {
    if (r.flags.storage == StorageClass::Local) {
        // With local_base 40 and a hint of 2 the place is stack[42], which must lie below the top.
        // Locals are never created here, so created stays as the caller set it.
        int64_t slot = int64_t{st.frame().local_base} + r.hint.get();
        if (slot < 0 || slot >= st.top) {
            st.fault("a local variable outside the frame");
            return nullptr;
        }
        return &st.t.stack[static_cast<size_t>(slot)];
    }
    VariableTable* table = table_of(st, r.flags.storage);
    if (!table) {
        st.fault("an unknown storage class");
        return nullptr;
    }
    Value* v = table->find(r.hash, r.hint);
    // created is only ever set to true; callers start it at false. The new entry is an integer 0
    // until the caller stores a default of the right kind.
    if (!v && create) {
        v = table->append(r.hash, r.flags.storage, r.hint);
        if (created) {
            *created = true;
        }
    }
    return v;
}

// Stores a value (whose reference the caller holds for it) into a variable's place.
void store(Value& place, const VarRef& r, Value v) {
    // The old value is released only after the new one is in place. The variable's own hash and
    // storage class replace those that came with v, since stack values carry neither.
    Value old = place;
    v.hash = r.hash;
    v.storage = r.flags.storage;
    place = v;
    release(old);
}

// Removes the variable's identity from a value bound for the stack; the reference count is not
// touched.
Value temporary(Value v) {
    v.hash = 0;
    v.storage = StorageClass::Local;
    return v;
}

// The three-bit kind field can also hold 6 and 7, which name no kind.
bool valid_kind(ValueKind k) {
    return static_cast<uint16_t>(k) <= 5;
}

// A float is reported but its bits are still used: 1.0 reads as 1065353216. Strings and arrays
// give 0.
int32_t read_int(InterpState& st, const Value& v) {
    check_kind(st, v, ValueKind::Int);
    return int_operand(v);
}

float read_float(InterpState& st, const Value& v) {
    check_kind(st, v, ValueKind::Float);
    // Unlike float_operand, this does not convert an integer; its 32 bits are taken as a float.
    return static_cast<uint16_t>(v.kind) <= 1 ? v.f : 0.0f;
}

// The value an increment, decrement and unary operator make of a load.
Value apply_load_modes(Value& place, const VarFlags& f, ValueKind expected) {
    // Increments and unary operators work only when both the stored and the expected kind are
    // numbers; otherwise they are ignored and the value passes through unchanged.
    bool numeric = static_cast<uint16_t>(place.kind) <= 1 && static_cast<uint16_t>(expected) <= 1;
    Value before = place;
    if (numeric && f.inc != IncMode::None) {
        int step = f.inc == IncMode::PreInc || f.inc == IncMode::PostInc ? 1 : -1;
        if (expected == ValueKind::Float) {
            place.f += static_cast<float>(step);
        } else {
            // Unsigned addition makes INT32_MAX plus 1 wrap to INT32_MIN, where signed overflow
            // would be undefined.
            place.i =
                static_cast<int32_t>(static_cast<uint32_t>(place.i) + static_cast<uint32_t>(step));
        }
    }
    // The unary operator works on this copy and not on the place: a 5 loaded with PostInc and
    // Negate leaves 6 in the variable and gives -5.
    Value out = f.inc == IncMode::PostInc || f.inc == IncMode::PostDec ? before : place;
    if (numeric) {
        // The result takes the instruction's kind without converting the bits.
        out.kind = expected;
        switch (f.unary) {
        case UnaryOp::Negate:
            if (expected == ValueKind::Float) {
                out.f = -out.f;
            } else {
                // Subtracting as unsigned lets INT32_MIN negate to itself without overflow.
                out.i = static_cast<int32_t>(0u - static_cast<uint32_t>(out.i));
            }
            break;
        case UnaryOp::LogicalNot:
            if (expected == ValueKind::Int) {
                out.i = out.i == 0 ? 1 : 0;
            }
            break;
        case UnaryOp::BitNot:
            if (expected == ValueKind::Int) {
                out.i = ~out.i;
            }
            break;
        case UnaryOp::None:
            break;
        }
    } else {
        // The stack becomes one more holder of the string or array, so it needs its own reference.
        retain(out);
    }
    return temporary(out);
}

void report_uninitialised_array(InterpState& st) {
    report(st.vm, sjis_text("Array : イニシャライズされていない配列を参照しました"));
}

// The array variable of an element instruction, created with a report when absent.
Value* find_array(InterpState& st, const VarRef& r, ValueKind array_kind) {
    bool created = false;
    Value* v = find_slot(st, r, true, &created);
    if (!v) {
        return nullptr;
    }
    // A new place holds an integer 0, so it is given a 1 x 1 x 1 array. An existing variable is
    // returned whatever its kind, and the callers check that.
    if (created) {
        report_uninitialised_array(st);
        store(*v, r, default_value(array_kind));
    }
    return v;
}

// Pops the subscripts and gives the element's index; -1 when the array is unusable.
int64_t element_index(InterpState& st, const ArrayRecord& a, int subscripts) {
    Value* s = st.stack();
    int32_t dims[3] = {a.dim1, a.dim2, a.dim3};
    int64_t index = 0;
    int64_t scale = 1;
    for (int k = 0; k < subscripts; ++k) {
        int32_t dim = dims[k];
        // The top of the stack is the subscript of dim1, which varies fastest: with dim1 = 4,
        // subscripts 1 and 2 give 1 + 2 * 4 = 9.
        int32_t sub = int_operand(s[st.top - 1]);
        st.pop();
        // Subscripts wrap around instead of failing: in a dimension of 4, 5 becomes 1 and -1
        // becomes 3. The zero test avoids a division by zero.
        int32_t i = dim > 0 ? sub % dim : 0;
        if (i < 0) {
            i += dim;
        }
        index += i * scale;
        scale *= dim;
    }
    // Tested after the loop so that the subscripts are off the stack even when the array cannot be
    // used.
    if (a.dim3 == 0) {
        report(st.vm, sjis_text("配列が初期化されていません。"));
        return -1;
    }
    return index;
}

// An element instruction names 1 to 3 subscripts and an element kind, and finds
// them (and `extra` values below them) on the stack; otherwise a fault.
bool element_operands(InterpState& st, const VarRef& r, uint32_t extra) {
    int subscripts = r.flags.subscripts;
    // The element kind must be Int, Float or String, as the callers add 3 to it to get the array
    // kind.
    if (subscripts < 1 || subscripts > 3 || static_cast<uint16_t>(r.flags.kind) > 2) {
        st.fault("an array instruction without its subscripts or element kind");
        return false;
    }
    // extra is 1 for an assignment, whose right operand lies below the subscripts, and 0 for a
    // load.
    return st.need(static_cast<uint32_t>(subscripts) + extra);
}

} // namespace

void op_load(InterpState& st, uint8_t* operand) {
    VarRef r = decode_ref(operand);
    ValueKind expected = r.flags.kind;
    // Checked before the lookup, so that a bad flags word does not create a variable.
    if (!valid_kind(expected)) {
        st.fault("an unknown value kind");
        return;
    }
    bool created = false;
    Value* place = find_slot(st, r, true, &created);
    if (!place) {
        return;
    }
    if (created) {
        if (is_array_kind(expected)) {
            report_uninitialised_array(st);
        }
        store(*place, r, default_value(expected));
    }
    // A mismatch is only reported. A string read of a variable holding the integer 7 still pushes
    // the integer 7.
    check_kind(st, *place, expected);
    st.push(apply_load_modes(*place, r.flags, expected));
}

void op_assign(InterpState& st, uint16_t op, uint8_t* operand) {
    // Opcodes from 0x210 on are the same operations 0x60 higher, with the operand popped
    // afterwards: 0x215 runs as 0x1B5. The lower ones leave it as the value of the expression.
    bool pop_after = op >= 0x210;
    auto base = static_cast<Opcode>(pop_after ? op - 0x60 : op);
    // Comes before the lookup, so that a missing operand does not create a variable.
    if (!st.need(1)) {
        return;
    }
    VarRef r = decode_ref(operand);
    bool created = false;
    Value* place = find_slot(st, r, true, &created);
    if (!place) {
        return;
    }
    if (created) {
        // A compound assignment to a new variable starts from its operation's default.
        bool is_float = base == Opcode::FMulSet || base == Opcode::FDivSet ||
                        base == Opcode::FAddSet || base == Opcode::FSubSet;
        ValueKind kind = base == Opcode::SAddSet ? ValueKind::String
                         : is_float              ? ValueKind::Float
                                                 : ValueKind::Int;
        // For a plain assignment this integer 0 is only a placeholder, overwritten in the switch
        // below.
        store(*place, r, default_value(kind));
    }
    Value& t = st.t.stack[st.top - 1];
    Value result;
    switch (base) {
    case Opcode::SetI:
        // A float is truncated, 2.9 to 2, and strings and arrays become 0. Only the variable gets
        // the converted value; the operand on the stack keeps its kind.
        result = int_value(t.kind == ValueKind::Float ? truncate_to_int(t.f) : int_operand(t));
        store(*place, r, result);
        break;
    case Opcode::SetF:
        result = float_value(float_operand(t));
        store(*place, r, result);
        break;
    case Opcode::SetS:
    case Opcode::SetIa:
    case Opcode::SetFa:
    case Opcode::SetSa:
        // These four store the operand whatever its kind. The record is shared and not copied, so
        // a later change to an array element shows through both holders.
        result = t;
        retain(result);
        store(*place, r, result);
        break;
    default: {
        // Compound assignments: the new value also replaces the operand.
        bool is_float = base == Opcode::FMulSet || base == Opcode::FDivSet ||
                        base == Opcode::FAddSet || base == Opcode::FSubSet;
        if (base == Opcode::SAddSet) {
            check_kind(st, *place, ValueKind::String);
            bool both = place->kind == ValueKind::String && t.kind == ValueKind::String;
            // One empty string stands in for each side that is not a string, so adding "ab" to a
            // variable holding 5 reports the mismatch and gives "ab".
            StringRecord* empty = both ? nullptr : new_string("");
            const StringRecord* left = place->kind == ValueKind::String ? place->s : empty;
            const StringRecord* right = t.kind == ValueKind::String ? t.s : empty;
            result = string_value(concat_strings(left, right));
            if (empty) {
                release_string(empty);
            }
            st.string_made(result.s);
        } else if (is_float) {
            float a = read_float(st, *place);
            // An integer operand is converted here, 2 to 2.0, while the variable's own integer
            // bits were taken as they are.
            float b = float_operand(t);
            float v = 0.0f;
            switch (base) {
            case Opcode::FMulSet:
                v = a * b;
                break;
            case Opcode::FDivSet:
                // A zero divisor counts as 0.00001, so 3.0 / 0 gives about 300000; op_element has
                // its own rule for this.
                v = a / (b == 0.0f ? 0.00001f : b);
                break;
            case Opcode::FAddSet:
                v = a + b;
                break;
            default:
                v = a - b;
                break;
            }
            result = float_value(v);
        } else {
            int32_t a = read_int(st, *place);
            int32_t b = int_operand(t);
            // Addition, subtraction, multiplication and left shift run unsigned so that they wrap.
            // Shift counts use their low five bits, so 33 shifts by 1.
            uint32_t ua = static_cast<uint32_t>(a);
            uint32_t ub = static_cast<uint32_t>(b);
            int32_t v = 0;
            switch (base) {
            case Opcode::MulSet:
                v = static_cast<int32_t>(ua * ub);
                break;
            case Opcode::DivSet:
                v = script_int_div(a, b);
                break;
            case Opcode::ModSet:
                v = script_int_mod(a, b);
                break;
            case Opcode::AddSet:
                v = static_cast<int32_t>(ua + ub);
                break;
            case Opcode::SubSet:
                v = static_cast<int32_t>(ua - ub);
                break;
            case Opcode::ShlSet:
                v = static_cast<int32_t>(ua << (b & 31));
                break;
            case Opcode::ShrSet:
                // The shift works on the signed value and keeps the sign: -8 >> 1 is -4.
                v = a >> (b & 31);
                break;
            case Opcode::AndSet:
                v = a & b;
                break;
            case Opcode::XorSet:
                v = a ^ b;
                break;
            case Opcode::OrSet:
                v = a | b;
                break;
            default:
                st.fault("an unknown assignment");
                // Returning here leaves the operand on the stack and skips the pop.
                return;
            }
            result = int_value(v);
        }
        Value copy = result;
        // The result ends up with two holders, the variable and the stack slot. store takes over
        // the first reference, and this adds the second before the old operand is released.
        retain(copy);
        store(*place, r, result);
        Value& operand_slot = st.t.stack[st.top - 1];
        release(operand_slot);
        operand_slot = temporary(copy);
        break;
    }
    }
    if (pop_after) {
        st.pop();
    }
}

void op_element(InterpState& st, uint16_t op, uint8_t* operand) {
    // The popping forms again lie 0x60 above the plain ones, here from 0x2D0.
    bool pop_after = op >= 0x2D0;
    auto base = static_cast<Opcode>(pop_after ? op - 0x60 : op);
    VarRef r = decode_ref(operand);
    int subscripts = r.flags.subscripts;
    auto element_kind = static_cast<uint16_t>(r.flags.kind);
    if (!element_operands(st, r, 1)) {
        return;
    }
    auto array_kind = static_cast<ValueKind>(element_kind + 3);
    Value* place = find_array(st, r, array_kind);
    if (!place) {
        return;
    }
    bool strings = array_kind == ValueKind::StringArray;
    if (place->kind != array_kind) {
        report_kind_mismatch(st);
    }
    // Integer and fixed arrays may stand in for each other, since both have 32-bit elements, but
    // not for string arrays. element_index is not reached here, so the subscripts are popped by
    // hand to keep the stack balanced.
    if (!is_array_kind(place->kind) || (place->kind == ValueKind::StringArray) != strings) {
        for (int k = 0; k < subscripts; ++k) {
            st.pop();
        }
        if (pop_after) {
            st.pop();
        }
        return;
    }
    ArrayRecord* a = place->a;
    ++a->refs; // held while the subscripts are popped
    int64_t index = element_index(st, *a, subscripts);
    // The right operand is on top only now that element_index has popped the subscripts.
    Value& value = st.t.stack[st.top - 1];
    // The operation itself decides whether elements are strings; a flags word
    // that says otherwise must not make a number of a string reference.
    bool string_operation = base == Opcode::ESetS || base == Opcode::ESAddSet;
    if (index >= 0 && string_operation != (a->kind == ValueKind::StringArray)) {
        report_kind_mismatch(st);
        index = -1;
    }
    if (index >= 0) {
        ArrayElement& e = a->elements()[index];
        switch (base) {
        case Opcode::ESetI:
        case Opcode::ESetF:
            // The bits are stored unconverted, unlike SetI and SetF: a float 1.0 put into an
            // integer array reads back as 1065353216.
            e.i = int_operand(value);
            break;
        case Opcode::ESetS:
            if (value.kind == ValueKind::String) {
                // Retained before the old string is released, so that setting an element to the
                // string it already holds does not free it.
                ++value.s->refs;
                release_string(e.s);
                e.s = value.s;
            } else {
                report_kind_mismatch(st);
            }
            break;
        case Opcode::EMulSet:
            e.i = static_cast<int32_t>(static_cast<uint32_t>(e.i) *
                                       static_cast<uint32_t>(int_operand(value)));
            // Of the operations here only this one also puts its result in the operand's slot; the
            // others leave the right operand as the expression's value.
            release(value);
            value = int_value(e.i);
            break;
        case Opcode::EFMulSet:
            // The right operand counts as an integer here.
            e.f *= static_cast<float>(int_operand(value));
            break;
        case Opcode::EDivSet:
            e.i = script_int_div(e.i, int_operand(value));
            break;
        case Opcode::EFDivSet: {
            float d = float_operand(value);
            // A zero divisor multiplies by 10000 instead, so 3.0 / 0 gives 30000.
            e.f = d == 0.0f ? e.f * 10000.0f : e.f / d;
            break;
        }
        case Opcode::EModSet:
            e.i = script_int_mod(e.i, int_operand(value));
            break;
        case Opcode::EAddSet:
            e.i = static_cast<int32_t>(static_cast<uint32_t>(e.i) +
                                       static_cast<uint32_t>(int_operand(value)));
            break;
        case Opcode::EFAddSet:
            e.f += float_operand(value);
            break;
        case Opcode::ESAddSet:
            if (value.kind == ValueKind::String) {
                // Joined first, because the old string is one of the inputs and may be freed by
                // its release.
                StringRecord* joined = concat_strings(e.s, value.s);
                release_string(e.s);
                e.s = joined;
                st.string_made(joined);
            } else {
                report_kind_mismatch(st);
            }
            break;
        case Opcode::ESubSet:
            e.i = static_cast<int32_t>(static_cast<uint32_t>(e.i) -
                                       static_cast<uint32_t>(int_operand(value)));
            break;
        case Opcode::EFSubSet:
            e.f -= float_operand(value);
            break;
        case Opcode::EShlSet:
            e.i = static_cast<int32_t>(static_cast<uint32_t>(e.i) << (int_operand(value) & 31));
            break;
        case Opcode::EShrSet:
            e.i >>= (int_operand(value) & 31);
            break;
        case Opcode::EAndSet:
            e.i &= int_operand(value);
            break;
        case Opcode::EXorSet:
            e.i ^= int_operand(value);
            break;
        case Opcode::EOrSet:
            e.i |= int_operand(value);
            break;
        default:
            st.fault("an unknown array instruction");
            break;
        }
    }
    // Drops the hold taken before the subscripts were popped; skipped operations come through here
    // too.
    release_array(a);
    // If the operation set a yield, for example through a fault, the operand stays where it is.
    if (pop_after && st.yield == Yield::None) {
        st.pop();
    }
}

void op_load_element(InterpState& st, uint8_t* operand) {
    VarRef r = decode_ref(operand);
    int subscripts = r.flags.subscripts;
    auto element_kind = static_cast<uint16_t>(r.flags.kind);
    if (!element_operands(st, r, 0)) {
        return;
    }
    auto array_kind = static_cast<ValueKind>(element_kind + 3);
    Value* place = find_array(st, r, array_kind);
    if (!place) {
        return;
    }
    if (place->kind != array_kind) {
        report_kind_mismatch(st);
    }
    // A load must leave one value in place of its subscripts, so a variable that is no array gives
    // 0. An array of another kind is still read after the report.
    if (!is_array_kind(place->kind)) {
        for (int k = 0; k < subscripts; ++k) {
            st.pop();
        }
        st.push(int_value(0));
        return;
    }
    ArrayRecord* a = place->a;
    ++a->refs; // the subscripts' release must not free the array under us
    int64_t index = element_index(st, *a, subscripts);
    Value element;
    if (index < 0) {
        element = int_value(0);
    } else {
        ArrayElement& e = a->elements()[index];
        // The element is dressed as a value so that apply_load_modes can treat it like a variable.
        // For a string, cell only borrows the element's reference, and the result gets its own.
        Value cell;
        if (a->kind == ValueKind::StringArray) {
            cell = string_value(e.s);
        } else {
            cell.kind = a->kind == ValueKind::FixedArray ? ValueKind::Float : ValueKind::Int;
            cell.i = e.i;
        }
        auto expected = static_cast<ValueKind>(element_kind);
        element = apply_load_modes(cell, r.flags, expected);
        if (a->kind != ValueKind::StringArray) {
            // Writes an increment or decrement back to the array; without one the same bits
            // return.
            e.i = cell.i;
        }
    }
    // The element holds its own reference by now, so a string outlives the array if this was its
    // last holder.
    release_array(a);
    st.push(element);
}

} // namespace tovrel
