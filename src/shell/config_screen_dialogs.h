// The screen dialog "SCREENOPTION" and the screen page "SUB_SCREENOPTION" of
// the tabbed dialog.
#pragma once

#include "shell/form_dialog.h"
#include "shell/runtime.h"

#include <memory>

namespace tovrel {

std::unique_ptr<FormDialog> make_screen_option_dialog(Runtime& rt);

// The page: window or full screen, topmost, SaveScreenpos and the mode list.
std::unique_ptr<FormPageModel> make_screen_page(Runtime& rt);

} // namespace tovrel
