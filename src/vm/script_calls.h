// The system calls of the script machine, one registration per family.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

// load_library, call, call_file_function(_named), jump_file, jump_function.
void register_file_calls(SyscallTable& table);
// thread_ calls, restart_with_script, system_end.
void register_thread_calls(SyscallTable& table);
// time_ calls, frame_wait and the input_ waits.
void register_wait_calls(SyscallTable& table);
// event_ calls.
void register_event_calls(SyscallTable& table);
// skip_, auto_ and choice_ calls, is_text_read, fast_mode_flag_set.
void register_skip_calls(SyscallTable& table);

// Every family above and the variable calls.
void register_vm_calls(SyscallTable& table);

} // namespace tovrel
