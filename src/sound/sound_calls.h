// The script calls of the music, voice and sound channels.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

void register_sound_calls(SyscallTable& table);

} // namespace tovrel
