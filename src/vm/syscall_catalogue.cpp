/*
 * Looks system calls up in the compiled-in catalogue, by name or by hash, and works out argument
 * counts from its argument texts. The lookups walk the tables in order, so the first match wins.
 */
#include "vm/syscall_catalogue.h"

#include "storage/name_hash.h"

#include <string>

namespace tovrel {

uint32_t syscall_hash(std::string_view name) {
    std::string qualified = "$";
    qualified += name;
    qualified += "@TOVREL";
    return name_hash(qualified);
}

std::string_view syscall_name(uint32_t hash) {
    for (std::string_view name : kSyscallNames) {
        if (syscall_hash(name) == hash) {
            return name;
        }
    }
    return {};
}

bool is_catalogued_syscall(std::string_view name) {
    return syscall_info(name) != nullptr;
}

const SyscallInfo* syscall_info(std::string_view name) {
    for (const SyscallInfo& info : kSyscalls) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

std::optional<SyscallArity> syscall_arity(std::string_view arguments) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    SyscallArity arity;
    // "-" stands for a call without arguments, unlike an empty text, which gives no arity.
    if (arguments == "-") {
        return arity;
    }
    // depth is the bracket nesting, and in_item keeps the later characters of an item from
    // counting again. "a, b [, c]": a and b raise min and max to 2, c stands at depth 1 and raises
    // max to 3.
    int depth = 0;
    bool in_item = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        char c = arguments[i];
        if (c == '[' || c == ']' || c == ',') {
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            in_item = false;
            if (depth < 0) {
                return std::nullopt;
            }
        } else if (c != ' ' && !in_item) {
            in_item = true;
            if (arguments.substr(i, 3) == "...") {
                arity.variadic = true;
                // Together with the loop's own step this passes the three dots, which count
                // towards neither min nor max.
                i += 2;
                continue;
            }
            ++arity.max;
            arity.min += depth == 0 ? 1 : 0;
        }
    }
    if (depth != 0) {
        return std::nullopt;
    }
    return arity;
}

} // namespace tovrel
