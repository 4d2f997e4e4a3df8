// The script calls of the message window (console_, log_suspend and
// log_resume) and of the message log (log_ navigation, replay, line voices).
#pragma once

#include "text/text.h"
#include "vm/syscall_table.h"

namespace tovrel {

void register_console_calls(SyscallTable& table);
void register_log_calls(SyscallTable& table);

// The calls that raise events finish their stack first and then deliver, so
// that a handler raised into the calling thread runs above the result.
void finish_and_deliver(const SyscallArgs& call, int32_t result);

} // namespace tovrel
