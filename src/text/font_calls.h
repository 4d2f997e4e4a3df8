// The script calls of the text pens, the glyph cache and the private fonts.
#pragma once

#include "vm/syscall_table.h"

namespace tovrel {

void register_font_calls(SyscallTable& table);

} // namespace tovrel
