/*
 * Hands a script error to the optional hook, without its detail, then to the reporter.
 */
#include "vm/vm.h"

#include "vm/reporter.h"

namespace tovrel {

void report(Vm& vm, std::string_view message, std::string_view detail) {
    if (vm.hooks.report) {
        vm.hooks.report(vm, message);
    }
    report_script_error(vm, message, detail);
}

} // namespace tovrel
