// Reading and writing the three kinds of save data through the safe file
// layer: whole files parsed before anything is replaced, damaged files moved
// aside, the system and read-mark files with a backup of the last good one.
#pragma once

#include "persist/persist.h"
#include "persist/save_file_format.h"
#include "vm/vm.h"

#include <filesystem>
#include <optional>

namespace tovrel {

inline constexpr const char* kSystemFileName = "tovrel_system.tss";
inline constexpr const char* kReadMarkFileName = "tovrel_readmark.tss";

// The snapshot and thumbnail to path, then the system file; nothing with
// LOADSAVEDISABLE. A failed write shows its box; false then.
bool write_save(Vm& vm, Persist& p, const std::filesystem::path& path);

// The whole save parsed; a file that is there but does not parse is moved
// aside (it never has the signature's promise kept).
std::optional<LoadedSave> read_save(const std::filesystem::path& path);

bool write_system_file(Vm& vm, Persist& p);
bool write_readmark_file(Vm& vm, Persist& p);

// At the first reset: the eternal variables and seen names, then the read marks.
void read_system_file(Vm& vm, Persist& p);
void read_readmark_file(Vm& vm, Persist& p);

} // namespace tovrel
