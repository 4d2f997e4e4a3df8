// The names of script functions, where the assembler left a symbol file beside
// the compiled script; for the log and the debugger. Without symbol files
// nothing is known and callers show the hash as before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel {

struct Vm;
struct ScriptObject;

// The name of a function with that hash, as any loaded script's symbol file
// gives it (the caller's file names its callees too); empty when unknown.
std::string_view function_name(Vm& vm, uint32_t hash);

// The function of the object whose code holds the offset; empty when unknown.
std::string_view enclosing_function_name(Vm& vm, ScriptObject& object, uint32_t offset);

// Beside a report that shows a hash: the debug-log line that names the
// function, or the system call, when it is known; empty otherwise.
std::string function_name_note(Vm& vm, uint32_t hash);
std::string syscall_name_note(uint32_t hash);

} // namespace tovrel
