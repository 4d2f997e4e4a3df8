/*
 * Gives the window a default pen on page 0 and the default kinsoku sets, and releases the
 * arguments of events never raised.
 */
#include "text/message_window.h"

#include "text/kinsoku.h"

namespace tovrel {

MessageWindow::MessageWindow() : console(default_font_context(0)) {
    settings.line_start_forbidden = default_line_start_forbidden();
    settings.line_end_forbidden = default_line_end_forbidden();
}

MessageWindow::~MessageWindow() {
    for (PendingEvent& e : events) {
        for (Value& v : e.args) {
            release(v);
        }
    }
}

} // namespace tovrel
