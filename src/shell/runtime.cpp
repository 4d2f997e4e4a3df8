/*
 * Joins the subsystems over one platform at construction and unhooks the exit work at destruction.
 */
#include "shell/runtime.h"

namespace tovrel {

Runtime::Runtime(Platform& p)
    : platform(p), boxes(p), storage(boxes, {}), vm(storage, boxes), graphics(boxes),
      text(graphics), sound(p, storage, vm), pump(p) {}

Runtime::~Runtime() {
    platform.at_exit = nullptr;
}

// False also while the mode is still undecided (-2).
bool debug_mode(const Runtime& rt) {
    return rt.shell.run_mode == kRunModeDebug;
}

} // namespace tovrel
