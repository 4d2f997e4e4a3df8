// The pages of the tabbed dialog "CONFIG_ALL".
#include "shell/config_font_dialogs.h"
#include "shell/config_models.h"
#include "shell/config_screen_dialogs.h"

namespace tovrel {

// The order of the push_back calls is the order of the returned pages, so moving a call moves its
// tab; the caller owns the pages.
std::vector<std::unique_ptr<FormPageModel>> make_config_pages(Runtime& rt) {
    std::vector<std::unique_ptr<FormPageModel>> pages;
    pages.push_back(make_speed_page(rt));
    pages.push_back(make_volume_page(rt));
    pages.push_back(make_screen_page(rt));
    pages.push_back(make_font_page(rt));
    return pages;
}

} // namespace tovrel
