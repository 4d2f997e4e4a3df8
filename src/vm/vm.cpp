#include "vm/vm.h"

namespace tovrel {

void report(Vm& vm, std::string_view message) {
    if (vm.hooks.report) {
        vm.hooks.report(vm, message);
        return;
    }
    // Without a reporter only the reports that must be seen are shown.
    if (vm.forced_reporting) {
        show_retry(vm.boxes, message);
    }
}

} // namespace tovrel
