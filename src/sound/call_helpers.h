// What the sound calls share: the subsystem behind a call, optional arguments
// and the wait on a Stream.
#pragma once

#include "sound/sound.h"
#include "vm/call_args.h"
#include "vm/syscall_table.h"

namespace tovrel {

Sound& sound_of(const SyscallArgs& call);
int32_t int_or(const SyscallArgs& call, int32_t k, int32_t fallback);
// The wait calls: while the Stream plays its first pass, look again 10 ms
// later; skipping stops it at once. The result is 0.
SyscallResult wait_for_stream(const SyscallArgs& call, int32_t& id);
// The fade-out's time: none while skipping.
int32_t fade_time(const SyscallArgs& call, int32_t k);

void register_music_calls(SyscallTable& table);
void register_voice_calls(SyscallTable& table);
void register_channel_calls(SyscallTable& table);
void register_indexed_calls(SyscallTable& table);

} // namespace tovrel
