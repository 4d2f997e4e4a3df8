/*
 * Lets scripts read and set variables by name, hash a text and create arrays. Variable names first
 * get their group suffix, then are hashed and looked up in the variable tables. Reading searches
 * all three tables in turn, while setting picks one table by the name's first character. Each call
 * pushes one result, even after it has reported an error.
 */
#include "vm/variable_calls.h"

#include "base/sjis.h"
#include "base/text_format.h"
#include "storage/name_hash.h"
#include "vm/call_args.h"
#include "vm/vm.h"

#include <array>
#include <string>

namespace tovrel {
namespace {

// A name without a group after its first character belongs to "@GLOBAL".
std::string qualified_name(std::string_view name) {
    std::string q(name);
    // The search starts at 1 so that a leading "@" is not taken for a group: "@a" becomes
    // "@a@GLOBAL", while "#x@grp" stays as it is.
    if (name.size() < 2 || sjis::find(name, "@", 1) == std::string_view::npos) {
        q += "@GLOBAL";
    }
    return q;
}

// Eternal, then global, then the current thread's threadglobal variables.
Value* find_any(Vm& vm, ScriptThread& thread, uint32_t hash) {
    // The first match wins, so an eternal variable hides a global one with the same hash.
    if (Value* v = vm.eternals.find(hash)) {
        return v;
    }
    if (Value* v = vm.globals.find(hash)) {
        return v;
    }
    return thread.thread_globals.find(hash);
}

SyscallResult get_variable(const SyscallArgs& call) {
    std::string name = qualified_name(text_arg(call, 1));
    Value* v = find_any(call.vm, call.thread, name_hash(name));
    if (!v) {
        report(call.vm, sjis_format("get_variable : 変数[ %s ]は存在しません", name.c_str()));
    }
    // A float variable gives its raw 32 bits, not a rounded number; strings and arrays give 0.
    call.push_int(v ? int_operand(*v) : 0);
    return SyscallResult::Done;
}

SyscallResult variable_exists_value(const SyscallArgs& call) {
    std::string name = qualified_name(text_arg(call, 1));
    Value* v = find_any(call.vm, call.thread, name_hash(name));
    // Unlike get_variable, a missing variable is not reported. The result is the value, so a
    // missing variable and one holding 0 look the same.
    call.push_int(v ? int_operand(*v) : 0);
    return SyscallResult::Done;
}

SyscallResult set_variable(const SyscallArgs& call) {
    std::string_view given = text_arg(call, 1);
    std::string name = qualified_name(given);
    VariableTable* table = nullptr;
    StorageClass storage = StorageClass::Global;
    char sigil = given.empty() ? '\0' : given[0];
    if (sigil == '#') {
        table = &call.vm.eternals;
        storage = StorageClass::Eternal;
    } else if (sigil == '@') {
        table = &call.vm.globals;
    } else if (sigil == '%') {
        table = &call.thread.thread_globals;
        storage = StorageClass::ThreadGlobal;
    } else {
        // The copy gives the formatter a terminated text, which a string_view does not promise.
        std::string text(given);
        report(call.vm,
               sjis_format(sigil == '_' ? "set_variable : [ %s ]ローカル変数は設定できません"
                                        : "set_variable : [ %s ]変数名が間違っています",
                           text.c_str()));
        call.push_int(0);
        return SyscallResult::Done;
    }
    uint32_t hash = name_hash(name);
    Value* v = table->find(hash);
    if (!v) {
        v = table->append(hash, storage);
    }
    // The old value may be a string or array, so its reference is dropped before the integer
    // overwrites it. The variable's hash and storage stay.
    release(*v);
    v->kind = ValueKind::Int;
    v->i = int_arg(call, 2);
    call.push_int(0);
    return SyscallResult::Done;
}

SyscallResult string_hash(const SyscallArgs& call) {
    // The text is hashed without a group suffix, so "@a" gives the hash of the bare text, not of
    // "@a@GLOBAL".
    call.push_int(static_cast<int32_t>(name_hash(sjis::to_lower(text_arg(call, 1)))));
    return SyscallResult::Done;
}

// Dimensions as written: the last one written varies fastest.
SyscallResult create_array(const SyscallArgs& call, ValueKind kind) {
    int n = call.count < 1 ? 1 : (call.count > 3 ? 3 : call.count);
    std::array<int32_t, 3> dims = {1, 1, 1}; // first, second, third
    for (int k = 1; k <= n && k <= call.count; ++k) {
        // Arguments are stored in reverse. For (2, 5), dims becomes {5, 2, 1}, so 5 is the
        // dimension that varies fastest. With no arguments all three stay 1.
        dims[static_cast<size_t>(n - k)] = int_arg(call, k);
    }
    bool refused = false;
    for (int32_t& d : dims) {
        if (d < 1) {
            refused = true;
            // Raising the dimension to 1 lets the call go on after the report and still return an
            // array, as new_array requires.
            d = 1;
        }
    }
    if (refused) {
        report(call.vm, sjis_text("配列数は1以上を指定してください。"));
    }
    // The product is checked in two steps. Two 32-bit dimensions fit in 64 bits, and the third is
    // multiplied in only once the first two are within the limit, so nothing overflows.
    if (int64_t{dims[0]} * dims[1] > kMaxArrayElements ||
        int64_t{dims[0]} * dims[1] * dims[2] > kMaxArrayElements) {
        fail_out_of_memory(call.vm.boxes);
    }
    call.push(array_value(new_array(kind, dims[0], dims[1], dims[2])));
    return SyscallResult::Done;
}

SyscallResult int_array_create(const SyscallArgs& call) {
    return create_array(call, ValueKind::IntArray);
}
SyscallResult fixed_array_create(const SyscallArgs& call) {
    return create_array(call, ValueKind::FixedArray);
}
SyscallResult string_array_create(const SyscallArgs& call) {
    return create_array(call, ValueKind::StringArray);
}

// Pairs the name a script calls with its handler.
constexpr SyscallRegistration kCalls[] = {
    {"get_variable", get_variable},
    {"variable_exists_value", variable_exists_value},
    {"set_variable", set_variable},
    {"string_hash", string_hash},
    {"int_array_create", int_array_create},
    {"fixed_array_create", fixed_array_create},
    {"string_array_create", string_array_create},
};

} // namespace

void register_variable_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
