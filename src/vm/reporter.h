// The script error reporter: the message with the script position and its
// callers, the debug log, the editor at the failing line, and Retry or Cancel.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

struct Vm;

// The message prefixed with "NAME(LINE)" of the running thread's current
// position and of up to three frames below it; the message alone when no
// script is running.
std::string locate_message(const Vm& vm, std::string_view message);

// Silent in product mode. A report whose showing is forced switches the
// machine to debug mode first. The detail (the name behind a hash, say) goes
// to the debug log after the message, never into the box.
void report_script_error(Vm& vm, std::string_view message, std::string_view detail = {});

} // namespace tovrel
