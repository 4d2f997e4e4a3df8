// The four sound channels: sound ... sound_get_fn, and the same for sound2,
// sound3 and sound4, each handler made for its channel.
#include "sound/call_helpers.h"
#include "sound/sound_channels.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

// N counts from 0 while the script names count from 1, so sound3 works on sounds[2]. The index is
// not checked here; the table below must keep it inside the array.
template <int N> SoundChannel& channel(const SyscallArgs& call) {
    return sound_of(call).channels.sounds[N];
}

// Scales a script's factor by the SoundVolume setting as it stands at the time of the call.
// Channels keep the unscaled factor, so only the engine is given the scaled value.
int32_t effect_volume(const SyscallArgs& call, int32_t factor) {
    return scaled_volume(sound_of(call), SoundSetting::SoundVolume, factor);
}

template <int N> SyscallResult play(const SyscallArgs& call) {
    sound_start(sound_of(call), N, text_arg(call, 1), "", int_or(call, 2, 0) != 0);
    return done_int(call, 0);
}

template <int N> SyscallResult intro(const SyscallArgs& call) {
    sound_start(sound_of(call), N, text_arg(call, 1), text_arg(call, 2), true);
    return done_int(call, 0);
}

// The stream is stopped while its id is still known. Clearing the id and restoring the full factor
// then keeps an old volume from carrying over to the next sound.
template <int N> SyscallResult stop(const SyscallArgs& call) {
    SoundChannel& c = channel<N>(call);
    stream_stop(sound_of(call).engine, c.id);
    c.id = 0;
    c.factor = kFullFactor;
    return done_int(call, 0);
}

template <int N> SyscallResult vol(const SyscallArgs& call) {
    SoundChannel& c = channel<N>(call);
    c.factor = int_arg(call, 1);
    stream_set_volume(sound_of(call).engine, c.id, effect_volume(call, c.factor));
    return done_int(call, 0);
}

// The value goes to the current stream and is also kept in pending_pan, which stop and fadeout
// leave as it is.
template <int N> SyscallResult pan(const SyscallArgs& call) {
    SoundChannel& c = channel<N>(call);
    c.pending_pan = int_arg(call, 1);
    stream_set_pan(sound_of(call).engine, c.id, int_arg(call, 1));
    return done_int(call, 0);
}

// The target is scaled like a volume but not stored, so c.factor still holds the last value from
// vol after a fade.
template <int N> SyscallResult fade(const SyscallArgs& call) {
    stream_fade(sound_of(call).engine, channel<N>(call).id, effect_volume(call, int_arg(call, 1)),
                int_arg(call, 2));
    return done_int(call, 0);
}

// The channel lets go of the stream at once while the engine goes on fading it. A stat, wait or
// stop that follows therefore no longer refers to the fading sound.
template <int N> SyscallResult fadeout(const SyscallArgs& call) {
    SoundChannel& c = channel<N>(call);
    stream_fade_out(sound_of(call).engine, c.id, 0, fade_time(call, 1));
    c.id = 0;
    c.factor = kFullFactor;
    return done_int(call, 0);
}

template <int N> SyscallResult stat(const SyscallArgs& call) {
    return done_int(call, stream_status(sound_of(call).engine, channel<N>(call).id));
}

template <int N> SyscallResult wait(const SyscallArgs& call) {
    return wait_for_stream(call, channel<N>(call).id);
}

// c.file outlives a stop, so the name is given only while the status is exactly 1; any other
// status gives empty text.
template <int N> SyscallResult get_fn(const SyscallArgs& call) {
    SoundChannel& c = channel<N>(call);
    bool playing = stream_status(sound_of(call).engine, c.id) == 1;
    return done_text(call, playing ? c.file : std::string());
}

SyscallResult file_exists(const SyscallArgs& call) {
    return done_int(call, sound_file_exists(sound_of(call), text_arg(call, 1)) ? 1 : 0);
}

// The prefix must be a string literal, because neighbouring literals are joined: "sound2" "_vol"
// becomes "sound2_vol". n must be a constant, as it becomes the template argument.
#define SOUND_CHANNEL_CALLS(prefix, n)                                                             \
    {prefix, play<n>}, {prefix "_intro", intro<n>}, {prefix "_stop", stop<n>},                     \
        {prefix "_vol", vol<n>}, {prefix "_pan", pan<n>}, {prefix "_fade", fade<n>},               \
        {prefix "_fadeout", fadeout<n>}, {prefix "_stat", stat<n>}, {prefix "_wait", wait<n>}, {   \
        prefix "_get_fn", get_fn<n>                                                                \
    }

constexpr SyscallRegistration kChannelCalls[] = {
    SOUND_CHANNEL_CALLS("sound", 0),    SOUND_CHANNEL_CALLS("sound2", 1),
    SOUND_CHANNEL_CALLS("sound3", 2),   SOUND_CHANNEL_CALLS("sound4", 3),
    {"sound_file_exists", file_exists}, {"sound_file_exists2", file_exists},
};

#undef SOUND_CHANNEL_CALLS

} // namespace

void register_channel_calls(SyscallTable& table) {
    register_syscalls(table, kChannelCalls);
}

} // namespace tovrel
