// The calls of the selectable font: set, read, the always-listed font and the
// font dialog.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

void register_font_select_calls(SyscallTable& table);

} // namespace tovrel
