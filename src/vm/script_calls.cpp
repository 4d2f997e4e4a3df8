/*
 * Joins the separately defined call families in one table, so that a single call registers them
 * together.
 */
#include "vm/script_calls.h"

#include "vm/variable_calls.h"

namespace tovrel {

void register_vm_calls(SyscallTable& table) {
    register_file_calls(table);
    register_variable_calls(table);
    register_thread_calls(table);
    register_wait_calls(table);
    register_event_calls(table);
    register_skip_calls(table);
}

} // namespace tovrel
