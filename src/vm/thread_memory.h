// What one script thread can reach in strings and arrays: the records of its
// value stack (locals and temporaries), its threadglobal variables and the
// global and eternal variables it shares, each counted once. A runaway script
// that keeps making long strings is stopped at a bound long before the
// process runs out of memory.
#pragma once

#include "vm/vm.h"

#include <cstddef>
#include <cstdint>

namespace tovrel {

inline constexpr size_t kMaxThreadRecordBytes = size_t{512} << 20;
// Making a string this long or longer has the running thread's total checked.
inline constexpr int32_t kThreadRecordCheckBytes = int32_t{1} << 20;

// With made, a record just made that may not be stored anywhere yet.
size_t thread_record_bytes(const Vm& vm, const ScriptThread& thread, const StringRecord* made);

} // namespace tovrel
