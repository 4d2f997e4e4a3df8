/*
 * Switches the shown page, tells the hook and then invalidates the whole new page. The shell's
 * page goes through the same switch.
 */
#include "graphics/front_page.h"

namespace tovrel {

int32_t set_front_page(Graphics& g, int32_t page) {
    int32_t previous = g.front_page;
    Page* p = find_page(g.pages, page);
    if (!p) {
        // An unknown page changes nothing, and the result looks the same as after a switch.
        return previous;
    }
    g.front_page = page;
    if (g.hooks.front_changed) {
        g.hooks.front_changed(g, previous, page);
    }
    invalidate_page(g, page, {0, 0, p->width, p->height});
    return previous;
}

int32_t create_shell_front_page(Graphics& g, int32_t width, int32_t height) {
    // Sides below 1 become 1.
    g.shell_front_page = create_page(g.pages, g.boxes, width < 1 ? 1 : width,
                                     height < 1 ? 1 : height, false, true, true);
    set_front_page(g, g.shell_front_page);
    return g.shell_front_page;
}

void restore_shell_front_page(Graphics& g) {
    if (g.front_page != g.shell_front_page) {
        set_front_page(g, g.shell_front_page);
    }
}

} // namespace tovrel
