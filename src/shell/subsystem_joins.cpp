#include "shell/subsystem_joins.h"

#include "shell/display_wiring.h"
#include "shell/menu_state.h"
#include "shell/movie_wiring.h"
#include "text/message_state.h"

namespace tovrel {

void join_subsystems(Runtime& rt) {
    MenuHooks& menu = rt.shell.menu.hooks;
    menu.enter_full_screen = [&rt] { switch_screen_mode(rt, true); };
    menu.enter_window_mode = [&rt] { switch_screen_mode(rt, false); };
    menu.close_movie = [&rt] { close_movie(rt); };
    menu.save_allowed = [&rt] { return rt.persist.saving_allowed; };
    menu.message_text = [&rt] { return current_page_text(rt.text); };

    PersistHooks& persist = rt.persist.hooks;
    persist.refresh_menu = [&rt] { refresh_menu(rt); };
    persist.stop_movie = [&rt] { close_movie(rt); };
}

} // namespace tovrel
