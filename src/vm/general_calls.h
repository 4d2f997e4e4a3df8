// The general system calls, one registration per family.
#pragma once

#include "vm/syscall_table.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

void register_message_calls(SyscallTable& table);
void register_math_calls(SyscallTable& table);
void register_string_calls(SyscallTable& table);
void register_array_calls(SyscallTable& table);
void register_text_file_calls(SyscallTable& table);
void register_desktop_calls(SyscallTable& table);
void register_system_info_calls(SyscallTable& table);

// What url_open hands to the desktop: http, https and mailto addresses, a
// plain host name with "http://" before it; nothing for anything else.
std::optional<std::string> openable_address(std::string_view address);
// Longer addresses are reported, not opened.
inline constexpr size_t kMaxAddressBytes = 4096;

// Every family above.
void register_general_calls(SyscallTable& table);

} // namespace tovrel
