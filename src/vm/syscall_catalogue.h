// The names of the system calls, shared by the runtime and the assembler, with
// the arguments, result and purpose of each.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrel {

struct SyscallInfo {
    std::string_view name;
    std::string_view arguments; // empty: not described
    std::string_view result;
    std::string_view summary;
};

inline constexpr SyscallInfo kSyscalls[] = {
#define SYSCALL(name, ...) SyscallInfo{#name __VA_OPT__(, ) __VA_ARGS__},
#include "vm/syscall_catalogue.def"
#undef SYSCALL
};

// The catalogue in its order: a family title, or a call.
struct CatalogueLine {
    std::string_view family; // empty for a call
    SyscallInfo call;
};

inline constexpr CatalogueLine kCatalogueLines[] = {
#define FAMILY(title) CatalogueLine{title, {}},
#define SYSCALL(name, ...) CatalogueLine{{}, SyscallInfo{#name __VA_OPT__(, ) __VA_ARGS__}},
#include "vm/syscall_catalogue.def"
#undef SYSCALL
#undef FAMILY
};

inline constexpr std::string_view kSyscallNames[] = {
#define SYSCALL(name, ...) #name,
#include "vm/syscall_catalogue.def"
#undef SYSCALL
};

// NameHash of "$" + name + "@TOVREL".
uint32_t syscall_hash(std::string_view name);

// The catalogue name with that hash, or empty.
std::string_view syscall_name(uint32_t hash);

bool is_catalogued_syscall(std::string_view name);

// The catalogue line of a name, or null.
const SyscallInfo* syscall_info(std::string_view name);

// How many arguments an argument text allows: the items outside brackets are
// needed, those inside may follow, "..." allows any number more.
struct SyscallArity {
    int32_t min = 0;
    int32_t max = 0;
    bool variadic = false;
};
std::optional<SyscallArity> syscall_arity(std::string_view arguments);

} // namespace tovrel
