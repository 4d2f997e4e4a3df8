// The font dialog "SELFONT" and the font page "SUB_SELFONT" of the tabbed
// dialog.
#pragma once

#include "shell/form_dialog.h"
#include "shell/runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace tovrel {

// SELFONT over the given names (Shift-JIS), or over the installed families
// that pass the filter.
std::unique_ptr<FormDialog> make_font_dialog(Runtime& rt, std::vector<std::string> names);
std::unique_ptr<FormDialog> make_font_dialog(Runtime& rt);

// The page: the list and preview, and the four font switches it stores on OK.
std::unique_ptr<FormPageModel> make_font_page(Runtime& rt, std::vector<std::string> names);
std::unique_ptr<FormPageModel> make_font_page(Runtime& rt);

} // namespace tovrel
