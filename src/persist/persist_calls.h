// The save, load, thumbnail, seen-name and request calls.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

void register_persist_calls(SyscallTable& table);

} // namespace tovrel
