/*
 * Fills a system call table by running the seven family registrations one after the other.
 */
#include "vm/general_calls.h"

namespace tovrel {

void register_general_calls(SyscallTable& table) {
    register_message_calls(table);
    register_math_calls(table);
    register_string_calls(table);
    register_array_calls(table);
    register_text_file_calls(table);
    register_desktop_calls(table);
    register_system_info_calls(table);
}

} // namespace tovrel
