/*
 * Brings every subsystem a script run has touched back to a state in which thread 0 can enter a
 * script, and afterwards puts the shell's own front page back.
 */
#include "shell/run_state_reset.h"

#include "graphics/front_page.h"
#include "persist/run_state.h"
#include "shell/graphics_wiring.h"
#include "shell/movie_wiring.h"
#include "sound/sound_channels.h"
#include "text/message_state.h"
#include "vm/thread_list.h"

namespace tovrel {

void reset_run_state(Runtime& rt) {
    Vm& vm = rt.vm;
    reset_persist_run_state(vm, rt.persist);
    // The script channels stop unless thread_end_all kept them.
    reset_sound_state(rt.sound);
    reset_message_state(rt.text);
    reset_input(rt.shell.input);
    rt.shell.input.locked = false;
    // Entries are grouped by thread, so none from the ended run may carry over to the next run's
    // threads.
    rt.shell.buttons.by_thread.clear();
    reset_run_threads(vm);
    reset_graphics(rt);
}

void return_to_start_page(Runtime& rt) {
    restore_shell_front_page(rt.graphics);
    close_movie(rt);
}

} // namespace tovrel
