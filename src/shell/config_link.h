// The address links of the about and support boxes.
#pragma once

#include "shell/runtime.h"

#include <string_view>

namespace tovrel {

// Back to window mode, then the address (Shift-JIS) to the desktop when it is
// one that url_open would open; nothing for an empty or refused one.
void open_dialog_link(Runtime& rt, std::string_view address);

} // namespace tovrel
