// Out-of-line instruction handlers. Each works on the state's pc (the
// instruction), next (after its operands) and top, and leaves in pc where the
// thread continues; handlers that change frames reload the state.
#pragma once

#include "vm/interp_state.h"
#include "vm/opcodes.h"

namespace tovrel {

void op_assign(InterpState& st, uint16_t op, uint8_t* operand);
void op_load(InterpState& st, uint8_t* operand);
void op_element(InterpState& st, uint16_t op, uint8_t* operand);
void op_load_element(InterpState& st, uint8_t* operand);

void op_call(InterpState& st, bool keep_result, uint8_t* operand);
void op_return(InterpState& st);
void op_params(InterpState& st, uint8_t* operand);
void op_locals(InterpState& st, uint8_t* operand);
void op_syscall(InterpState& st, bool keep_result, uint8_t* operand);
// After a system call's handler ran with the position stored after the call:
// the stack as the form leaves it, or the call set to run again when it waits.
void finish_syscall(InterpState& st, const SyscallEntry& entry, SyscallResult result,
                    const SyscallArgs& args);

void op_switch(InterpState& st, uint8_t* operand);
void op_case(InterpState& st, uint16_t op, uint8_t* operand);
void op_jump_table(InterpState& st, uint8_t* operand);
void op_line(InterpState& st, uint8_t* operand);
// A line instruction's work apart from the line hook: the frame's line and, for
// thread 0, the read marks.
void note_line(Vm& vm, ScriptThread& t, ScriptObject& object, int16_t line);
void op_event_target(InterpState& st, uint16_t op, uint8_t* operand);
void op_skip(InterpState& st);
void op_text(InterpState& st, uint16_t op, uint8_t* operand);

// A function call's frame: pushes the count, lowers the caller's top and
// continues at pos. Stops the program at the frame limit.
void enter_call(InterpState& st, uint32_t argc, CodePos pos);

} // namespace tovrel
