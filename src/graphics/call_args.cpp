/*
 * Gives the graphics calls their page and rectangle arguments, reports their errors through the VM
 * and pushes their results.
 */
#include "graphics/call_args.h"

#include "base/text_format.h"
#include "vm/vm.h"

#include <string>

namespace tovrel {

Graphics& graphics_of(const SyscallArgs& call) {
    return *call.vm.graphics;
}

Rect rect_arg(const SyscallArgs& call, int k) {
    return {int_arg(call, k), int_arg(call, k + 1), int_arg(call, k + 2), int_arg(call, k + 3)};
}

// Only the text is converted to Shift-JIS; the name is joined on as given.
void report_call(const SyscallArgs& call, std::string_view name, const char* text_utf8) {
    std::string message(name);
    message += " : ";
    message += sjis_text(text_utf8);
    report(call.vm, message);
}

Page* page_arg(const SyscallArgs& call, int k, std::string_view name, const char* text_utf8) {
    Page* page = find_page(graphics_of(call).pages, int_arg(call, k));
    if (!page) {
        report_call(call, name, text_utf8);
    }
    return page;
}

// Lets a handler push its result and finish in one return statement.
SyscallResult push_result(const SyscallArgs& call, int32_t result) {
    call.push_int(result);
    return SyscallResult::Done;
}

} // namespace tovrel
