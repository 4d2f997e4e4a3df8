// The names of the system calls, shared by the runtime and the assembler.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovrel {

inline constexpr std::string_view kSyscallNames[] = {
#define SYSCALL(name) #name,
#include "vm/syscall_catalogue.def"
#undef SYSCALL
};

// NameHash of "$" + name + "@TOVREL".
uint32_t syscall_hash(std::string_view name);

// The catalogue name with that hash, or empty.
std::string_view syscall_name(uint32_t hash);

bool is_catalogued_syscall(std::string_view name);

} // namespace tovrel
