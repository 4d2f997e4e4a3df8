// The runtime's side of the link to an external debugger: break points, steps,
// stops at line instructions and answers about variables.
#pragma once

#include "vm/debugger_wire.h"

#include <string>

namespace tovrel {

struct Vm;
struct ScriptThread;

// "/DEBUG:PATH" on the command line: the socket path, or empty.
std::string debugger_socket_argument(int argc, char** argv);

// Connects, announces the program, clears the break points and waits until
// the debugger lets it run (asking whether to wait longer every answer
// timeout; No ends the program with exit code 1). The first line then stops.
// False when the socket cannot be reached.
bool debugger_attach(Vm& vm, const std::string& socket_path);

// Tells the debugger that the program ends and drops the link.
void debugger_detach(Vm& vm);

// Handles the commands that have arrived, without waiting.
void debugger_poll(Vm& vm);

// Called by every line instruction while attached.
void debugger_line(Vm& vm, ScriptThread& thread);

// A command as the window handler would carry it out; the result goes back.
int32_t debugger_command(Vm& vm, const dbgwire::Message& m);

} // namespace tovrel
