// Script values: a 16-byte tagged record whose strings and arrays are
// reference-counted records shared by every holder.
#pragma once

#include "vm/var_flags.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel {

struct StringRecord {
    int32_t refs;
    int32_t length; // bytes including the terminating NUL
    // The bytes follow the record.
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view text() const { return {bytes(), static_cast<size_t>(length - 1)}; }
};

union ArrayElement {
    int32_t i;
    float f;
    StringRecord* s; // never null in a string array
};

// Aligned for the pointers of string elements that follow it.
struct alignas(8) ArrayRecord {
    int32_t refs;
    ValueKind kind; // IntArray, FixedArray or StringArray
    int32_t dim3, dim2, dim1;
    ArrayElement* elements() { return reinterpret_cast<ArrayElement*>(this + 1); }
    int64_t count() const { return int64_t{dim1} * dim2 * dim3; }
};

struct Value {
    uint32_t hash = 0;
    ValueKind kind = ValueKind::Int;
    StorageClass storage = StorageClass::Local;
    union {
        int32_t i;
        float f;
        StringRecord* s;
        ArrayRecord* a;
    };

    Value() : i(0) {}
};
static_assert(sizeof(Value) == 16);

constexpr bool is_record_kind(ValueKind k) {
    return static_cast<uint16_t>(k) >= 2;
}
constexpr bool is_array_kind(ValueKind k) {
    return static_cast<uint16_t>(k) >= 3;
}

StringRecord* new_string(std::string_view bytes);
// The most elements one array may have; more cannot be allocated.
inline constexpr int64_t kMaxArrayElements = int64_t{1} << 26;
// dims must each be at least 1 and their product at most kMaxArrayElements;
// elements are 0 or new empty strings.
ArrayRecord* new_array(ValueKind kind, int32_t dim1, int32_t dim2, int32_t dim3);
void release_string(StringRecord* s);
void release_array(ArrayRecord* a);

inline void retain(const Value& v) {
    if (v.kind == ValueKind::String) {
        ++v.s->refs;
    } else if (is_array_kind(v.kind)) {
        ++v.a->refs;
    }
}

// Drops the value's reference and leaves an integer 0 behind.
inline void release(Value& v) {
    if (v.kind == ValueKind::String) {
        release_string(v.s);
    } else if (is_array_kind(v.kind)) {
        release_array(v.a);
    }
    v.kind = ValueKind::Int;
    v.i = 0;
}

inline Value int_value(int32_t i) {
    Value v;
    v.i = i;
    return v;
}

inline Value float_value(float f) {
    Value v;
    v.kind = ValueKind::Float;
    v.f = f;
    return v;
}

// Takes over the reference the record was made with.
inline Value string_value(StringRecord* s) {
    Value v;
    v.kind = ValueKind::String;
    v.s = s;
    return v;
}

inline Value array_value(ArrayRecord* a) {
    Value v;
    v.kind = a->kind;
    v.a = a;
    return v;
}

// The default of a kind: 0, 0.0, a new empty string, a new 1 x 1 x 1 array.
Value default_value(ValueKind kind);

// The payload as the integer and floating operands of arithmetic take it: an
// integer operand reads the 32 bits of either number kind, a floating operand
// converts an integer; strings and arrays count as 0.
inline int32_t int_operand(const Value& v) {
    return static_cast<uint16_t>(v.kind) <= 1 ? v.i : 0;
}
inline float float_operand(const Value& v) {
    if (v.kind == ValueKind::Float) {
        return v.f;
    }
    return v.kind == ValueKind::Int ? static_cast<float>(v.i) : 0.0f;
}
// Truncation toward zero; NaN and values out of range give INT32_MIN, as the
// processor's conversion does.
int32_t truncate_to_int(float f);

inline bool is_true(const Value& v) {
    switch (v.kind) {
    case ValueKind::Int:
        return v.i != 0;
    case ValueKind::Float:
        return v.f != 0.0f;
    case ValueKind::String:
        return v.s->length > 1;
    default:
        return true;
    }
}

// Case-insensitive for single-byte letters, double-byte characters as units.
int compare_strings(const StringRecord* a, const StringRecord* b);
// The longest string a record may hold, its NUL included (16 MiB).
inline constexpr int32_t kMaxStringBytes = int32_t{1} << 24;
// Cut to kMaxStringBytes; a result that long means a runaway script, which
// the interpreter then stops.
StringRecord* concat_strings(const StringRecord* a, const StringRecord* b);

// "%d ", "%f ", "%s ", "[INT_ARRAY] " ...
std::string debug_text(const Value& v);

} // namespace tovrel
