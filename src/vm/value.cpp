/*
 * Creates, joins, compares and frees the records behind string and array values. A record starts
 * with one reference, owned by its creator, and is freed when the count reaches 0. A string array
 * owns one reference to each of its elements and drops them when it is freed itself.
 */
#include "vm/value.h"

#include "base/sjis.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace tovrel {

StringRecord* new_string(std::string_view bytes) {
    // Record, bytes and NUL share one block, so a single operator delete frees them all.
    void* memory = ::operator new(sizeof(StringRecord) + bytes.size() + 1);
    auto* s = new (memory) StringRecord{1, static_cast<int32_t>(bytes.size() + 1)};
    std::memcpy(s->bytes(), bytes.data(), bytes.size());
    s->bytes()[bytes.size()] = '\0';
    return s;
}

ArrayRecord* new_array(ValueKind kind, int32_t dim1, int32_t dim2, int32_t dim3) {
    int64_t count = int64_t{dim1} * dim2 * dim3;
    void* memory =
        ::operator new(sizeof(ArrayRecord) + static_cast<size_t>(count) * sizeof(ArrayElement));
    auto* a = new (memory) ArrayRecord{1, kind, dim3, dim2, dim1};
    ArrayElement* e = a->elements();
    for (int64_t k = 0; k < count; ++k) {
        if (kind == ValueKind::StringArray) {
            // Each element gets a record of its own, which release_array later releases one by
            // one.
            e[k].s = new_string("");
        } else {
            e[k].s = nullptr;
            e[k].i = 0;
        }
    }
    return a;
}

void release_string(StringRecord* s) {
    if (--s->refs == 0) {
        ::operator delete(s);
    }
}

void release_array(ArrayRecord* a) {
    if (--a->refs != 0) {
        return;
    }
    if (a->kind == ValueKind::StringArray) {
        ArrayElement* e = a->elements();
        for (int64_t k = 0, n = a->count(); k < n; ++k) {
            release_string(e[k].s);
        }
    }
    ::operator delete(a);
}

Value default_value(ValueKind kind) {
    switch (kind) {
    case ValueKind::Int:
        return int_value(0);
    case ValueKind::Float:
        return float_value(0.0f);
    case ValueKind::String:
        return string_value(new_string(""));
    case ValueKind::IntArray:
    case ValueKind::FixedArray:
    case ValueKind::StringArray:
        return array_value(new_array(kind, 1, 1, 1));
    }
    return int_value(0);
}

int32_t truncate_to_int(float f) {
    // The lower bound is the next float below -2147483648, so that value itself still converts.
    // The negated test also catches NaN, for which both comparisons are false.
    if (!(f > -2147483904.0f && f < 2147483648.0f)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(f);
}

int compare_strings(const StringRecord* a, const StringRecord* b) {
    // Texts end at their first NUL, as the runtime's C string routines see them.
    std::string_view ta(a->bytes());
    std::string_view tb(b->bytes());
    return sjis::compare_nocase(ta, tb);
}

StringRecord* concat_strings(const StringRecord* a, const StringRecord* b) {
    constexpr auto kMost = static_cast<size_t>(kMaxStringBytes - 1);
    // The left text has priority. If it has 16777000 bytes, at most 215 of the right one fit, and
    // length becomes exactly kMaxStringBytes, which callers test for.
    size_t la = std::min(static_cast<size_t>(a->length - 1), kMost);
    size_t lb = std::min(static_cast<size_t>(b->length - 1), kMost - la);
    void* memory = ::operator new(sizeof(StringRecord) + la + lb + 1);
    auto* s = new (memory) StringRecord{1, static_cast<int32_t>(la + lb + 1)};
    std::memcpy(s->bytes(), a->bytes(), la);
    std::memcpy(s->bytes() + la, b->bytes(), lb);
    s->bytes()[la + lb] = 0;
    return s;
}

std::string debug_text(const Value& v) {
    char buffer[64];
    switch (v.kind) {
    case ValueKind::Int:
        std::snprintf(buffer, sizeof buffer, "%d ", v.i);
        return buffer;
    case ValueKind::Float:
        std::snprintf(buffer, sizeof buffer, "%f ", static_cast<double>(v.f));
        return buffer;
    case ValueKind::String:
        return std::string(v.s->bytes()) + " ";
    case ValueKind::IntArray:
        return "[INT_ARRAY] ";
    case ValueKind::FixedArray:
        return "[FIXED_ARRAY] ";
    case ValueKind::StringArray:
        return "[STRING_ARRAY] ";
    }
    return {};
}

} // namespace tovrel
