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
    for (std::string_view n : kSyscallNames) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

} // namespace tovrel
