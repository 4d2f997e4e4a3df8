// The interpreter's three text instructions as the message window carries
// them out: text appended, a line laid out, a control record built from the
// script's stack and applied.
#pragma once

#include "text/text.h"
#include "vm/vm.h"

#include <string_view>

namespace tovrel {

TextStep message_text(Text& t, Vm& vm, std::string_view text);
TextStep message_text_end(Text& t, Vm& vm, ScriptThread& thread);
// The letter selects the record; its values are taken off the thread's stack,
// value 1 on top.
TextStep message_control(Text& t, Vm& vm, ScriptThread& thread, std::string_view code);

} // namespace tovrel
