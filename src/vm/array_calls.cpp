// Default arrays and copies of arrays (creation is with the variable calls).
#include "base/text_format.h"
#include "vm/call_args.h"
#include "vm/general_calls.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

// The kind is a template argument, so each script name in kCalls gets its own handler without a
// kind parameter.
template <ValueKind Kind> SyscallResult array_default(const SyscallArgs& call) {
    call.push(default_value(Kind));
    return SyscallResult::Done;
}

constexpr const char* copy_name(ValueKind kind) {
    switch (kind) {
    case ValueKind::IntArray:
        return "int_array_copy";
    case ValueKind::FixedArray:
        return "fixed_array_copy";
    default:
        return "string_array_copy";
    }
}

// Builds a second array with the same three dimensions and fills it element by element. A missing
// argument or one of another kind is reported and answered with the kind's default value, so the
// script gets a result either way.
template <ValueKind Kind> SyscallResult array_copy(const SyscallArgs& call) {
    const Value* given = call.count >= 1 ? &call.arg(1) : nullptr;
    if (!given || given->kind != Kind) {
        report(call.vm, sjis_format("%s : 配列の種類が違います", copy_name(Kind)));
        call.push(default_value(Kind));
        return SyscallResult::Done;
    }
    ArrayRecord* from = given->a;
    ArrayRecord* copy = new_array(Kind, from->dim1, from->dim2, from->dim3);
    ArrayElement* src = from->elements();
    ArrayElement* dst = copy->elements();
    for (int64_t k = 0, n = from->count(); k < n; ++k) {
        if (Kind == ValueKind::StringArray) {
            // The string the new element already holds is released before its pointer is
            // overwritten. The copy then gets a string record of its own, so the two arrays do not
            // share one.
            release_string(dst[k].s);
            dst[k].s = new_string(src[k].s->text());
        } else {
            // Integer and fixed elements hold no string reference, so plain assignment is enough.
            dst[k] = src[k];
        }
    }
    call.push(array_value(copy));
    return SyscallResult::Done;
}

constexpr SyscallRegistration kCalls[] = {
    {"int_array_default", array_default<ValueKind::IntArray>},
    {"fixed_array_default", array_default<ValueKind::FixedArray>},
    {"string_array_default", array_default<ValueKind::StringArray>},
    {"int_array_copy", array_copy<ValueKind::IntArray>},
    {"fixed_array_copy", array_copy<ValueKind::FixedArray>},
    {"string_array_copy", array_copy<ValueKind::StringArray>},
};

} // namespace

void register_array_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
