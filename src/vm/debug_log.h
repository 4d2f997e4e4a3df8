// "debugout.log": one dated line per entry, written in debug mode only.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovrel {

struct Vm;

// The local time, from the hook when one is set.
std::tm local_time_now(const Vm& vm);

// "YYMMDD_HHMM text\n" with two-digit fields.
std::string debug_log_line(const std::tm& when, std::string_view text);
std::filesystem::path debug_log_path(const Vm& vm);
// Does nothing in product mode. The text is Shift-JIS and written as it is.
void append_debug_log(Vm& vm, std::string_view text);

} // namespace tovrel
