// The graphics system calls, by family.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

// Each registrar adds the calls of its own family to the given table. A new family needs a
// declaration here and a line in register_graphics_calls, or its calls are left out when that
// function runs.
void register_page_calls(SyscallTable& table);
void register_fill_calls(SyscallTable& table);
void register_copy_calls(SyscallTable& table);
void register_alpha_table_calls(SyscallTable& table);
void register_scaled_copy_calls(SyscallTable& table);
void register_sprite_calls(SyscallTable& table);
void register_sprite_sequence_calls(SyscallTable& table);
void register_screen_calls(SyscallTable& table);
void register_display_calls(SyscallTable& table);
void register_movie_calls(SyscallTable& table);
void register_picture_calls(SyscallTable& table);

// Every family above.
void register_graphics_calls(SyscallTable& table);

} // namespace tovrel
