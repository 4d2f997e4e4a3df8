// System calls that reach variables by name, hash texts and create arrays.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

void register_variable_calls(SyscallTable& table);

} // namespace tovrel
