/*
 * Turns function and system call hashes into readable names for logs and the debugger. Function
 * names come from a symbol file per script object, read on first need and then kept on the object;
 * the two note functions wrap a known name in a log sentence and pass an unknown one on as empty
 * text.
 */
#include "vm/function_names.h"

#include "base/text_format.h"
#include "vm/syscall_catalogue.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

const FunctionNames& names_of(Vm& vm, ScriptObject& object) {
    // A missing, oversized or undecodable file is stored as an empty table, so it is not tried
    // again at each lookup.
    if (!object.function_names) {
        std::string file = symbol_file_name(object.name);
        std::string text;
        if (resource_exists(vm.storage, file) &&
            resource_size(vm.storage, file) <= kMaxSymbolFileBytes) {
            if (FileHandle in = open_resource(vm.storage, file, "rb")) {
                text.assign(resource_size(vm.storage, file), '\0');
                // Cut to the bytes really read, so a short read leaves no trailing zeros for the
                // decoder.
                text.resize(std::fread(text.data(), 1, text.size(), in.get()));
            }
        }
        object.function_names = decode_symbol_file(text).value_or(FunctionNames{});
    }
    return *object.function_names;
}

} // namespace

// The first object that knows the hash wins. The view points into that object's table and must not
// outlive it.
std::string_view function_name(Vm& vm, uint32_t hash) {
    for (auto& object : vm.objects) {
        const FunctionNames& names = names_of(vm, *object);
        if (auto it = names.find(hash); it != names.end()) {
            return it->second;
        }
    }
    return {};
}

std::string_view enclosing_function_name(Vm& vm, ScriptObject& object, uint32_t offset) {
    const TvoFunction* best = nullptr;
    for (const TvoFunction& f : object.functions) {
        // Finds the nearest start at or before the offset, in whatever order the functions are
        // stored. With starts 0, 40 and 90, offset 60 belongs to 40.
        if (f.offset <= offset && (!best || f.offset > best->offset)) {
            best = &f;
        }
    }
    if (!best) {
        return {};
    }
    const FunctionNames& names = names_of(vm, object);
    auto it = names.find(best->hash);
    return it == names.end() ? std::string_view() : std::string_view(it->second);
}

std::string function_name_note(Vm& vm, uint32_t hash) {
    std::string name(function_name(vm, hash));
    return name.empty() ? name : sjis_format("function [%08X] is %s", hash, name.c_str());
}

std::string syscall_name_note(uint32_t hash) {
    std::string name(syscall_name(hash));
    return name.empty() ? name
                        : sjis_format("system call [%08X] is %s, which this runtime does not "
                                      "provide yet",
                                      hash, name.c_str());
}

} // namespace tovrel
