#include "shell/run_state_reset.h"

#include "graphics/front_page.h"
#include "shell/graphics_wiring.h"
#include "sound/sound_channels.h"
#include "vm/thread_list.h"

namespace tovrel {

void reset_run_state(Runtime& rt) {
    Vm& vm = rt.vm;
    // Persistence: the system file and read marks on the first reset, then the
    // snapshot lists and the save flags.
    vm.globals.clear();
    // The script channels stop unless thread_end_all kept them.
    reset_sound_state(rt.sound);
    // Text: the message window, its log and the per-thread text state.
    reset_input(rt.shell.input);
    rt.shell.input.locked = false;
    reset_run_threads(vm);
    reset_graphics(rt);
}

void return_to_start_page(Runtime& rt) {
    // Movies: the movie window closes here.
    restore_shell_front_page(rt.graphics);
}

} // namespace tovrel
