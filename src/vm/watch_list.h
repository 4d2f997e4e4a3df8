// The watched variables shown in the debug status bar.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

struct Vm;

// "%d ", "%e ", "\"%s\" " or "??? " for each eternal or global name of the
// blank-separated list; other names add nothing.
std::string watch_text(Vm& vm, std::string_view list);

// Sets the status bar's text at most every 10 ms, in debug mode, while there is
// a status bar and the list is not empty.
void refresh_watch(Vm& vm);

} // namespace tovrel
