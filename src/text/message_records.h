// What the message window does with a control record, the newline, and the
// script events it raises, which wait in the window until the caller has put
// its thread's stack in order.
#pragma once

#include "text/text.h"
#include "vm/vm.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrel {

// Takes over the references of the arguments.
void queue_event(MessageWindow& w, std::string_view stem, std::vector<Value> args);
// Raises the waiting events, in order.
void deliver_events(MessageWindow& w, Vm& vm);

// The pen to the start of the next line: x = left + indent, y += pitch; the
// first-line flag ends.
void newline_position(MessageWindow& w);
// The same, with the newline event (records n and N).
void newline(MessageWindow& w, Vm& vm);

// Records of the running script (the control-record instruction, the console
// calls) have script set; those of the voice call and of a replay do not.
void apply_record(Text& t, Vm& vm, ScriptThread& thread, std::string_view record, bool script);

// "NAME.tvs(LINE)" of the thread's current position, for the debug aids.
std::string script_line(const ScriptThread& thread);

} // namespace tovrel
