// The mahjong system calls: each reads the table's variables in, does its
// work on the engine's copies and writes them all back.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

void register_mahjong_calls(SyscallTable& table);

} // namespace tovrel
