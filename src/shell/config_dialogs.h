// The settings dialogs by resource name, as the menu and the scripts open them.
#pragma once

#include "shell/runtime.h"

#include <string_view>

namespace tovrel {

// Runs the dialog of the name ("SPEEDCONFIG", "CONFIG_ALL", ...) until it
// closes; true after OK. A name without a dialog, or any name while a dialog
// is open, does nothing and gives false.
bool open_config_dialog(Runtime& rt, std::string_view name);

} // namespace tovrel
