// voice, voice_direct ... voice_skip_next.
#include "base/text_format.h"
#include "sound/call_helpers.h"
#include "sound/sound_channels.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

VoiceChannel& voice(const SyscallArgs& call) {
    return sound_of(call).channels.voice;
}

int32_t voice_volume(const SyscallArgs& call, int32_t factor) {
    return scaled_volume(sound_of(call), SoundSetting::VoiceVolume, factor);
}

// Without usable audio it answers 0 and leaves last_name as it was.
SyscallResult voice_play(const SyscallArgs& call) {
    Sound& sound = sound_of(call);
    if (!audio_usable(sound)) {
        return done_int(call, 0);
    }
    std::string name(text_arg(call, 1));
    int32_t loop = int_or(call, 2, 0) != 0 ? 1 : 0;
    sound.channels.voice.last_name = name;
    // The record is "v", the loop digit and the name, such as "v1abc". The sound is played here
    // only if no hook is set or the hook returns false.
    std::string record = "v" + std::to_string(loop) + name;
    if (!sound.hooks.voice_record || !sound.hooks.voice_record(record)) {
        play_voice_record(sound, name, loop);
    }
    return done_int(call, 0);
}

SyscallResult voice_direct(const SyscallArgs& call) {
    Sound& sound = sound_of(call);
    VoiceChannel& v = sound.channels.voice;
    v.last_name = std::string(text_arg(call, 1));
    // The old voice stops before the lookup, so an unresolved name or active skipping leaves the
    // channel silent with id 0.
    stream_stop(sound.engine, v.id);
    v.id = 0;
    std::optional<std::string> file = resolve_sound_file(sound, v.last_name, "voice");
    if (file && !sound_skipping(sound)) {
        v.id = fast_voice_start(sound, *file, voice_volume(call, v.factor), int_or(call, 2, 0) != 0,
                                v.pending_pan);
    }
    // The waiting pan and the factor serve one voice_direct call and are reset even when nothing
    // was started.
    v.pending_pan.reset();
    v.factor = kFullFactor;
    return done_int(call, 0);
}

SyscallResult voice_stop(const SyscallArgs& call) {
    VoiceChannel& v = voice(call);
    stream_stop(sound_of(call).engine, v.id);
    v.id = 0;
    v.factor = kFullFactor;
    return done_int(call, 0);
}

SyscallResult voice_vol(const SyscallArgs& call) {
    VoiceChannel& v = voice(call);
    // The factor is stored as well as applied, so one set between voices is used by the next
    // voice_direct, unless voice_stop or voice_fadeout resets it first.
    v.factor = int_arg(call, 1);
    stream_set_volume(sound_of(call).engine, v.id, voice_volume(call, v.factor));
    return done_int(call, 0);
}

SyscallResult voice_pan(const SyscallArgs& call) {
    Sound& sound = sound_of(call);
    VoiceChannel& v = sound.channels.voice;
    // With no voice to act on, the pan is kept for the next voice_direct, which passes it along at
    // the start.
    if (stream_status(sound.engine, v.id) != 0) {
        stream_set_pan(sound.engine, v.id, int_arg(call, 1));
    } else {
        v.pending_pan = int_arg(call, 1);
    }
    return done_int(call, 0);
}

SyscallResult voice_fade(const SyscallArgs& call) {
    // Unlike voice_vol, this leaves the stored factor alone; the faded level belongs to the
    // current voice only.
    stream_fade(sound_of(call).engine, voice(call).id, voice_volume(call, int_arg(call, 1)),
                int_arg(call, 2));
    return done_int(call, 0);
}

SyscallResult voice_fadeout(const SyscallArgs& call) {
    VoiceChannel& v = voice(call);
    stream_fade_out(sound_of(call).engine, v.id, 0, fade_time(call, 1));
    // The id is forgotten at once while the Stream is still fading, so later voice calls no longer
    // reach that sound.
    v.id = 0;
    v.factor = kFullFactor;
    return done_int(call, 0);
}

SyscallResult voice_stat(const SyscallArgs& call) {
    Sound& sound = sound_of(call);
    // Unusable audio gives 0, the same status voice_pan takes to mean that there is no voice to
    // pan.
    return done_int(call, audio_usable(sound) ? stream_status(sound.engine, voice(call).id) : 0);
}

SyscallResult voice_wait(const SyscallArgs& call) {
    return wait_for_stream(call, voice(call).id);
}

SyscallResult voice_get_fn(const SyscallArgs& call) {
    return done_text(call, voice(call).last_name);
}

SyscallResult voice_male_next(const SyscallArgs& call) {
    voice(call).male_next = true;
    return done_int(call, 0);
}

SyscallResult voice_skip_next(const SyscallArgs& call) {
    voice(call).skip_next = true;
    return done_int(call, 0);
}

// Pairs the script names with their handlers. The handlers read their script arguments from index
// 1 upward.
constexpr SyscallRegistration kVoiceCalls[] = {
    {"voice", voice_play},
    {"voice_direct", voice_direct},
    {"voice_stop", voice_stop},
    {"voice_vol", voice_vol},
    {"voice_pan", voice_pan},
    {"voice_fade", voice_fade},
    {"voice_fadeout", voice_fadeout},
    {"voice_stat", voice_stat},
    {"voice_wait", voice_wait},
    {"voice_get_fn", voice_get_fn},
    {"voice_male_next", voice_male_next},
    {"voice_skip_next", voice_skip_next},
};

} // namespace

void register_voice_calls(SyscallTable& table) {
    register_syscalls(table, kVoiceCalls);
}

} // namespace tovrel
