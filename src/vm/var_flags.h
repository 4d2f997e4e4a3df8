// The 16-bit flags word of every instruction that names a variable.
#pragma once

#include <cstdint>

namespace tovrel {

enum class ValueKind : uint16_t {
    Int = 0,
    Float = 1,
    String = 2,
    IntArray = 3,
    FixedArray = 4,
    StringArray = 5
};
enum class StorageClass : uint16_t { Eternal = 0, Global = 1, ThreadGlobal = 2, Local = 3 };

enum class IncMode : uint8_t { None = 0, PreInc = 1, PreDec = 2, PostInc = 3, PostDec = 4 };
enum class UnaryOp : uint8_t { None = 0, Negate = 1, LogicalNot = 2, BitNot = 3 };

struct VarFlags {
    IncMode inc = IncMode::None;
    UnaryOp unary = UnaryOp::None;
    StorageClass storage = StorageClass::Global;
    // For array instructions the element kind; the array is element kind + 3.
    ValueKind kind = ValueKind::Int;
    uint8_t subscripts = 0; // array element instructions: 1 to 3
};

constexpr VarFlags decode_var_flags(uint16_t word) {
    VarFlags f;
    f.inc = static_cast<IncMode>(word & 7);
    f.unary = static_cast<UnaryOp>((word >> 3) & 3);
    f.storage = static_cast<StorageClass>((word >> 5) & 7);
    f.kind = static_cast<ValueKind>((word >> 8) & 7);
    f.subscripts = static_cast<uint8_t>(word >> 11);
    return f;
}

constexpr uint16_t encode_var_flags(const VarFlags& f) {
    return static_cast<uint16_t>(
        static_cast<unsigned>(f.inc) | (static_cast<unsigned>(f.unary) << 3) |
        (static_cast<unsigned>(f.storage) << 5) | (static_cast<unsigned>(f.kind) << 8) |
        (static_cast<unsigned>(f.subscripts) << 11));
}

} // namespace tovrel
