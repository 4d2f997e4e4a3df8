// music, music_intro, music_replace ... music_restore.
#include "sound/call_helpers.h"
#include "sound/sound_channels.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

// The longest remaining time music_fadeout_wait accepts; a deadline further ahead counts as
// passed.
constexpr int32_t kLongestWaitMs = 43200000;

MusicChannel& music(const SyscallArgs& call) {
    return sound_of(call).channels.music;
}

int32_t music_volume(const SyscallArgs& call, int32_t factor) {
    return scaled_volume(sound_of(call), SoundSetting::MusicVolume, factor);
}

// An empty name stops the music instead of starting any. Argument 2 counts as 1 when left out,
// whereas the effect channels take it as 0.
SyscallResult music_play(const SyscallArgs& call) {
    std::string_view name = text_arg(call, 1);
    if (name.empty()) {
        music_stop(sound_of(call));
    } else {
        music_start(sound_of(call), name, "", int_or(call, 2, 1) != 0);
    }
    return done_int(call, 0);
}

SyscallResult music_intro(const SyscallArgs& call) {
    std::string_view name = text_arg(call, 1);
    if (name.empty()) {
        music_stop(sound_of(call));
    } else {
        music_start(sound_of(call), name, text_arg(call, 2), true);
    }
    return done_int(call, 0);
}

// Puts another piece in line behind the current one. Both files are resolved before the channel is
// touched, so if either is missing, the channel and its queue stay as they were.
void replace(const SyscallArgs& call, std::string_view loop_part, bool loop) {
    Sound& sound = sound_of(call);
    std::optional<std::string> file = resolve_sound_file(sound, text_arg(call, 1), "music_replace");
    if (!file) {
        return;
    }
    std::string loop_file;
    if (!loop_part.empty()) {
        std::optional<std::string> resolved = resolve_sound_file(sound, loop_part, "music_replace");
        if (!resolved) {
            return;
        }
        loop_file = *resolved;
    }
    MusicChannel& m = sound.channels.music;
    m.file = *file;
    m.loop_file = loop_file;
    m.loop = loop;
    // While choice_skip holds, nothing is queued in the engine, but the channel already records
    // the new files and loop flag.
    if (!choice_skip(sound)) {
        stream_queue_next(sound.engine, m.id, m.file, m.loop_file, loop);
    }
}

SyscallResult music_replace(const SyscallArgs& call) {
    replace(call, "", int_or(call, 2, 1) != 0);
    return done_int(call, 0);
}

SyscallResult music_replace_intro(const SyscallArgs& call) {
    replace(call, text_arg(call, 2), true);
    return done_int(call, 0);
}

SyscallResult music_stop_call(const SyscallArgs& call) {
    music_stop(sound_of(call));
    return done_int(call, 0);
}

SyscallResult music_pause(const SyscallArgs& call) {
    stream_pause(sound_of(call).engine, music(call).id);
    return done_int(call, 0);
}

SyscallResult music_resume(const SyscallArgs& call) {
    stream_resume(sound_of(call).engine, music(call).id);
    return done_int(call, 0);
}

// The unscaled factor is kept in the channel and the scaled one goes to the stream. music_fade
// stores nothing, so m.factor does not follow a fade.
SyscallResult music_vol(const SyscallArgs& call) {
    MusicChannel& m = music(call);
    m.factor = int_arg(call, 1);
    stream_set_volume(sound_of(call).engine, m.id, music_volume(call, m.factor));
    return done_int(call, 0);
}

SyscallResult music_fade(const SyscallArgs& call) {
    stream_fade(sound_of(call).engine, music(call).id, music_volume(call, int_arg(call, 1)),
                int_arg(call, 2));
    return done_int(call, 0);
}

// The fade is started first because it needs the id held by the channel, which music_forget is
// then told to let go.
SyscallResult music_fadeout(const SyscallArgs& call) {
    stream_fade_out(sound_of(call).engine, music(call).id, 0, fade_time(call, 1));
    music_forget(sound_of(call));
    return done_int(call, 0);
}

// Runs again each time it has returned Wait. The deadline in the calling frame tells the runs
// apart: 0 means the fade has not begun, anything else that it is under way.
SyscallResult music_fadeout_wait(const SyscallArgs& call) {
    Sound& sound = sound_of(call);
    FrameExtras& f = call.thread.frames.back().extras();
    int32_t now = call.vm.sched.clock.now;
    if (f.wait_deadline == 0) {
        int32_t time = int_arg(call, 1);
        // Without a positive time, or while skipping, there is nothing to wait for: the music
        // stops and the call ends in the same run.
        if (call.count >= 1 && time > 0 && !sound_skipping(sound)) {
            stream_fade_out(sound.engine, sound.channels.music.id, 0, time);
            music_forget(sound);
            auto d = static_cast<uint32_t>(now + time);
            // 0 would look like a fade not yet begun and start it over, so a deadline that lands
            // on 0 is moved to -2, as is one that lands on -1.
            f.wait_deadline =
                d == 0 || d == static_cast<uint32_t>(-1) ? static_cast<uint32_t>(-2) : d;
            return SyscallResult::Wait;
        }
        music_stop(sound);
        return done_int(call, 0);
    }
    // Subtracting unsigned and reading the result as signed stays right when the clock wraps.
    // Started at 1000 with a time of 500, the deadline is 1500: at 1200 there are 300 ms left, at
    // 1500 none, and the wait ends.
    auto ahead = static_cast<int32_t>(f.wait_deadline - static_cast<uint32_t>(now));
    if (ahead > 0 && ahead <= kLongestWaitMs) {
        return SyscallResult::Wait;
    }
    // Cleared so that the next music_fadeout_wait in this frame starts its own fade.
    f.wait_deadline = 0;
    return done_int(call, 0);
}

SyscallResult music_stat(const SyscallArgs& call) {
    return done_int(call, stream_status(sound_of(call).engine, music(call).id));
}

// The id is read afresh on each run, so the wait follows whichever stream the music channel holds
// at that moment.
SyscallResult music_wait(const SyscallArgs& call) {
    return wait_for_stream(call, music(call).id);
}

SyscallResult music_clear_played(const SyscallArgs& call) {
    stream_clear_played(sound_of(call).engine, music(call).id);
    return done_int(call, 0);
}

SyscallResult music_freq(const SyscallArgs& call) {
    stream_set_frequency(sound_of(call).engine, music(call).id, int_arg(call, 1));
    return done_int(call, 0);
}

SyscallResult music_save_call(const SyscallArgs& call) {
    music_save(sound_of(call));
    return done_int(call, 0);
}

SyscallResult music_restore_call(const SyscallArgs& call) {
    music_restore(sound_of(call));
    return done_int(call, 0);
}

// The names here are what scripts call. Handlers ending in _call wrap a function of the same name
// that takes the Sound itself.
constexpr SyscallRegistration kMusicCalls[] = {
    {"music", music_play},
    {"music_intro", music_intro},
    {"music_replace", music_replace},
    {"music_replace_intro", music_replace_intro},
    {"music_stop", music_stop_call},
    {"music_pause", music_pause},
    {"music_resume", music_resume},
    {"music_vol", music_vol},
    {"music_fade", music_fade},
    {"music_fadeout", music_fadeout},
    {"music_fadeout_wait", music_fadeout_wait},
    {"music_stat", music_stat},
    {"music_wait", music_wait},
    {"music_clear_played", music_clear_played},
    {"music_freq", music_freq},
    {"music_save", music_save_call},
    {"music_restore", music_restore_call},
};

} // namespace

void register_music_calls(SyscallTable& table) {
    register_syscalls(table, kMusicCalls);
}

} // namespace tovrel
