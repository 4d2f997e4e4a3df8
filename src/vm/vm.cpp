#include "vm/vm.h"

namespace tovrel {

void report(Vm& vm, std::string_view message) {
    if (vm.hooks.report) {
        vm.hooks.report(vm, message);
    }
    // Once reporting is forced every report asks Retry or Cancel, whatever the
    // reporter chose to show.
    if (vm.forced_reporting) {
        show_retry(vm.boxes, message);
    }
}

} // namespace tovrel
