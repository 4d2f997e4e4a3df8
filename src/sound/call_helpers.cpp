/*
 * Gives the sound calls their shared argument handling and a wait that the script thread repeats
 * until its Stream is done. The wait keeps its deadline in the current frame, so it survives
 * between attempts.
 */
#include "sound/call_helpers.h"

#include "sound/sound_calls.h"
#include "sound/sound_channels.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

constexpr int32_t kWaitRecheckMs = 10;
constexpr int32_t kLongestWaitMs = 43200000;

uint32_t as_deadline(int32_t t) {
    // 0 is reserved for "no deadline", so a clock sum landing on 0 or -1 becomes -2.
    return t == 0 || t == -1 ? static_cast<uint32_t>(-2) : static_cast<uint32_t>(t);
}

bool before_deadline(int32_t now, uint32_t deadline) {
    // Unsigned subtraction stays right when the clock wraps. A deadline over 12 hours ahead counts
    // as passed.
    auto ahead = static_cast<int32_t>(deadline - static_cast<uint32_t>(now));
    return ahead > 0 && ahead <= kLongestWaitMs;
}

} // namespace

Sound& sound_of(const SyscallArgs& call) {
    return *call.vm.sound;
}

int32_t int_or(const SyscallArgs& call, int32_t k, int32_t fallback) {
    return call.count >= k ? int_arg(call, k) : fallback;
}

SyscallResult wait_for_stream(const SyscallArgs& call, int32_t& id) {
    Sound& sound = sound_of(call);
    FrameExtras& f = call.thread.frames.back().extras();
    int32_t now = call.vm.sched.clock.now;
    if (sound_skipping(sound)) {
        stream_stop(sound.engine, id);
        // The caller's id is cleared too, so it no longer refers to the stopped Stream.
        id = 0;
    } else if (f.wait_deadline != 0 && before_deadline(now, f.wait_deadline)) {
        return SyscallResult::Wait;
    } else if (stream_status(sound.engine, id) == 1) {
        // At time 1000 the deadline is 1010: a retry at 1005 waits without asking for the status,
        // one at 1010 asks again.
        f.wait_deadline = as_deadline(now + kWaitRecheckMs);
        return SyscallResult::Wait;
    }
    f.wait_deadline = 0;
    return done_int(call, 0);
}

int32_t fade_time(const SyscallArgs& call, int32_t k) {
    return sound_skipping(sound_of(call)) ? 0 : int_arg(call, k);
}

void register_sound_calls(SyscallTable& table) {
    register_music_calls(table);
    register_voice_calls(table);
    register_channel_calls(table);
    register_indexed_calls(table);
}

} // namespace tovrel
