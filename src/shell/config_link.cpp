/*
 * Turns a dialog's Shift-JIS address into a UTF-8 URL for the platform, and checks it first so
 * that a refused one leaves the screen mode alone.
 */
#include "shell/config_link.h"

#include "base/cp932.h"
#include "shell/display_wiring.h"
#include "vm/general_calls.h"

namespace tovrel {

void open_dialog_link(Runtime& rt, std::string_view address) {
    if (address.empty() || address.size() > kMaxAddressBytes) {
        return;
    }
    std::optional<std::string> url = openable_address(address);
    if (!url) {
        return;
    }
    if (rt.shell.full_screen) {
        switch_screen_mode(rt, false);
    }
    rt.platform.open_url(to_utf8_or_raw(*url));
}

} // namespace tovrel
