// The snapshot a save point takes of thread 0 and the globals, and the way a
// loaded save is checked and then put back into the machine.
#pragma once

#include "persist/persist.h"
#include "persist/save_file_format.h"
#include "vm/vm.h"

#include <vector>

namespace tovrel {

// The save point's instruction: a syscall of 8 bytes that runs again after a load.
inline constexpr uint32_t kSavePointInstructionBytes = 8;

// Replaces the snapshot with thread 0's state; when caller is thread 0 itself
// its innermost position goes back to the start of the running call.
void take_snapshot(Vm& vm, Persist& p, const ScriptThread* caller);

// A loaded save whose frames name script objects that are loaded (loading
// them if needed) and whose positions and stack marks fit them.
struct ResolvedSave {
    LoadedSave save;
    std::vector<CodePos> positions;              // per frame
    std::vector<std::array<CodePos, 5>> targets; // A, B, C, skip, clean-up
    bool resumable = false; // false: no frames to resume (saved before any save point)
};

// Nothing when a frame does not fit its script; never changes the run state.
std::optional<ResolvedSave> resolve_save(Vm& vm, LoadedSave save);

// Into a freshly reset machine: globals, thread 0's frames, threadglobals and
// stack; thread 0 becomes current.
void apply_save(Vm& vm, const ResolvedSave& save);

} // namespace tovrel
