// Loading compiled scripts by name and finding their functions.
#pragma once

#include "vm/vm.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

// Base name without folder or extension, ".TVO" appended, single-byte letters
// upper-cased; a result longer than 127 bytes is reported and cut.
std::string normalize_script_name(Vm& vm, std::string_view name);

// The object's read marks: the record of its name when its count matches,
// otherwise a fresh one (none for a count of 0).
void link_read_marks(Vm& vm, ScriptObject& object);

// The loaded object, loaded or reloaded (a changed loose file) when needed. A
// file that cannot be loaded asks Retry or Cancel until it loads or the program ends.
ScriptObject* load_script_object(Vm& vm, std::string_view name);

// Every loaded object whose loose file changed, loaded again; for a start
// over, when no thread runs in them any more. One whose file is gone stays.
void reload_changed_scripts(Vm& vm);

// Searches the object of the current thread's position first, then every object
// newest first. Empty when no loaded object defines the hash.
CodePos find_function(Vm& vm, uint32_t hash);

// As find_function, but a missing function is reported (whatever the mode) for
// as long as the player retries; it never returns empty.
CodePos require_function(Vm& vm, uint32_t hash);

// The entry position, or a report naming the file when it has none.
std::optional<CodePos> entry_of(Vm& vm, ScriptObject& object, std::string_view file_name);

} // namespace tovrel
