// The two banks of 20 indexed channels: voice_ch ... and sound_ch ...
#include "base/text_format.h"
#include "sound/call_helpers.h"
#include "sound/sound_channels.h"
#include "vm/vm.h"

#include <optional>

namespace tovrel {
namespace {

// The channel of argument 1; outside 0..19 the call's range message.
std::optional<size_t> channel_arg(const SyscallArgs& call, const char* name) {
    int32_t ch = int_arg(call, 1);
    // Negative values are refused before the cast to size_t, which would turn -1 into a huge
    // index. An empty result means the caller must leave the banks alone.
    if (ch < 0 || ch >= kIndexedChannels) {
        report(call.vm, sjis_format("%s : chは0～%dです", name, kIndexedChannels));
        return std::nullopt;
    }
    return static_cast<size_t>(ch);
}

// This function and sounds serve as template arguments below, so one handler body works for either
// bank.
IndexedBank& voices(const SyscallArgs& call) {
    return sound_of(call).channels.voice_ch;
}

IndexedBank& sounds(const SyscallArgs& call) {
    return sound_of(call).channels.sound_ch;
}

int32_t volume_of(const SyscallArgs& call, SoundSetting kind, int32_t factor) {
    return scaled_volume(sound_of(call), kind, factor);
}

// Leaves bank.factor alone, because voice_ch and sound_ch still need it for the stream they start
// next. Callers that only stop a channel reset it themselves.
void stop_channel(Sound& sound, IndexedBank& bank, size_t ch) {
    stream_stop(sound.engine, bank.ids[ch]);
    bank.ids[ch] = 0;
}

// Stops the channel's old voice, then starts the new one with the pan and volume set beforehand. A
// bad channel or unusable audio returns before anything changes, so those settings stay for a
// later call.
SyscallResult voice_ch(const SyscallArgs& call) {
    std::optional<size_t> ch = channel_arg(call, "voice_ch");
    Sound& sound = sound_of(call);
    if (!ch || !audio_usable(sound)) {
        return done_int(call, 0);
    }
    IndexedBank& bank = sound.channels.voice_ch;
    stop_channel(sound, bank, *ch);
    // The name is stored before the file is looked up, so voice_ch_get_fn gives it even when the
    // file is missing or the voice is not played.
    bank.names[*ch] = std::string(text_arg(call, 2));
    std::optional<std::string> file = resolve_sound_file(sound, bank.names[*ch], "voice_ch");
    if (file && talk_female_on(sound) && !sound_skipping(sound)) {
        std::optional<int32_t> pan = bank.pending_pans[*ch];
        // The pan is handed over twice: to the engine before the start, and to the new stream by
        // its id, which is known only once stream_start has returned.
        if (pan) {
            set_pending_pan(sound.engine, *pan);
        }
        bank.ids[*ch] = stream_start(sound.engine, *file, "",
                                     volume_of(call, SoundSetting::VoiceVolume, bank.factor),
                                     int_or(call, 3, 0) != 0);
        if (pan) {
            stream_set_pan(sound.engine, bank.ids[*ch], *pan);
        }
    }
    // Pan and factor serve one call and are used up even when no voice was started. The pan
    // belongs to this channel, but the factor is shared by the whole bank.
    bank.pending_pans[*ch].reset();
    bank.factor = kFullFactor;
    return done_int(call, 0);
}

// Works like voice_ch, except that the waiting pan is shared by the bank: sound_ch_pan on channel
// 3 also affects the next sound_ch on channel 5.
SyscallResult sound_ch(const SyscallArgs& call) {
    std::optional<size_t> ch = channel_arg(call, "sound_ch");
    Sound& sound = sound_of(call);
    if (!ch || !audio_usable(sound)) {
        return done_int(call, 0);
    }
    IndexedBank& bank = sound.channels.sound_ch;
    stop_channel(sound, bank, *ch);
    bank.names[*ch] = std::string(text_arg(call, 2));
    std::optional<std::string> file = resolve_sound_file(sound, bank.names[*ch], "sound_ch");
    if (file && effects_on(sound)) {
        // When choice_skip holds, only the start is left out. The id then stays 0 from
        // stop_channel, while the name, factor and pan are handled as usual.
        if (!choice_skip(sound)) {
            bank.ids[*ch] = stream_start(sound.engine, *file, "",
                                         volume_of(call, SoundSetting::SoundVolume, bank.factor),
                                         int_or(call, 3, 0) != 0);
        }
        if (bank.shared_pan) {
            stream_set_pan(sound.engine, bank.ids[*ch], *bank.shared_pan);
        }
    }
    // Reset after the start, which reads the factor, so a volume set in advance applies to one
    // sound only.
    bank.factor = kFullFactor;
    bank.shared_pan.reset();
    return done_int(call, 0);
}

// Stopping one channel resets the factor of the whole bank, so a volume set in advance for another
// channel is dropped too.
template <IndexedBank& (*Bank)(const SyscallArgs&)>
SyscallResult stop_in(const SyscallArgs& call, const char* name) {
    if (std::optional<size_t> ch = channel_arg(call, name)) {
        IndexedBank& bank = Bank(call);
        stop_channel(sound_of(call), bank, *ch);
        bank.factor = kFullFactor;
    }
    return done_int(call, 0);
}

// Only the named channel's stream changes volume now, but the factor is kept for the bank. After
// voice_ch_vol on channel 3, the next voice_ch starts with that factor whatever its channel.
template <IndexedBank& (*Bank)(const SyscallArgs&)>
SyscallResult vol_in(const SyscallArgs& call, const char* name, SoundSetting kind) {
    if (std::optional<size_t> ch = channel_arg(call, name)) {
        IndexedBank& bank = Bank(call);
        bank.factor = int_arg(call, 2);
        stream_set_volume(sound_of(call).engine, bank.ids[*ch], volume_of(call, kind, bank.factor));
    }
    return done_int(call, 0);
}

// The target volume is not kept in bank.factor, so a fade has no effect on how loud the next start
// is.
template <IndexedBank& (*Bank)(const SyscallArgs&)>
SyscallResult fade_in(const SyscallArgs& call, const char* name, SoundSetting kind) {
    if (std::optional<size_t> ch = channel_arg(call, name)) {
        stream_fade(sound_of(call).engine, Bank(call).ids[*ch],
                    volume_of(call, kind, int_arg(call, 2)), int_arg(call, 3));
    }
    return done_int(call, 0);
}

// The id is dropped while the stream is still fading. A new start on this channel therefore does
// not cut the fade short, since stop_channel then finds 0 instead of the old id.
template <IndexedBank& (*Bank)(const SyscallArgs&)>
SyscallResult fadeout_in(const SyscallArgs& call, const char* name) {
    if (std::optional<size_t> ch = channel_arg(call, name)) {
        IndexedBank& bank = Bank(call);
        stream_fade_out(sound_of(call).engine, bank.ids[*ch], 0, fade_time(call, 2));
        bank.ids[*ch] = 0;
        bank.factor = kFullFactor;
    }
    return done_int(call, 0);
}

// The channel is checked before the audio, so a bad number is reported even when audio is
// unusable. Both cases give 0.
template <IndexedBank& (*Bank)(const SyscallArgs&)>
SyscallResult stat_in(const SyscallArgs& call, const char* name) {
    std::optional<size_t> ch = channel_arg(call, name);
    Sound& sound = sound_of(call);
    if (!ch || !audio_usable(sound)) {
        return done_int(call, 0);
    }
    return done_int(call, stream_status(sound.engine, Bank(call).ids[*ch]));
}

// A bad channel finishes the call at once, so the script is not left waiting for a stream that was
// never named.
template <IndexedBank& (*Bank)(const SyscallArgs&)>
SyscallResult wait_in(const SyscallArgs& call, const char* name) {
    std::optional<size_t> ch = channel_arg(call, name);
    if (!ch) {
        return done_int(call, 0);
    }
    return wait_for_stream(call, Bank(call).ids[*ch]);
}

// Gives the last name asked for on the channel, whether or not it is playing; stop and fadeout do
// not clear it. A bad channel gives empty text.
template <IndexedBank& (*Bank)(const SyscallArgs&)>
SyscallResult get_fn_in(const SyscallArgs& call, const char* name) {
    std::optional<size_t> ch = channel_arg(call, name);
    return done_text(call, ch ? Bank(call).names[*ch] : std::string());
}

// The pan goes either to the live stream or into the channel's waiting slot, never both. Set on an
// idle channel 4, it waits for the next voice_ch on 4; set while a voice plays, it does not carry
// over to the next one.
SyscallResult voice_ch_pan(const SyscallArgs& call) {
    std::optional<size_t> ch = channel_arg(call, "voice_ch_pan");
    if (ch) {
        Sound& sound = sound_of(call);
        IndexedBank& bank = sound.channels.voice_ch;
        if (stream_status(sound.engine, bank.ids[*ch]) != 0) {
            stream_set_pan(sound.engine, bank.ids[*ch], int_arg(call, 2));
        } else {
            bank.pending_pans[*ch] = int_arg(call, 2);
        }
    }
    return done_int(call, 0);
}

// Unlike voice_ch_pan this does both: it moves the channel's current stream and keeps the value
// for the next sound_ch in the bank.
SyscallResult sound_ch_pan(const SyscallArgs& call) {
    if (std::optional<size_t> ch = channel_arg(call, "sound_ch_pan")) {
        IndexedBank& bank = sounds(call);
        bank.shared_pan = int_arg(call, 2);
        stream_set_pan(sound_of(call).engine, bank.ids[*ch], int_arg(call, 2));
    }
    return done_int(call, 0);
}

constexpr SoundSetting kVoice = SoundSetting::VoiceVolume;
constexpr SoundSetting kEffect = SoundSetting::SoundVolume;

// Each shared handler is given its script name again because channel_arg puts it in the range
// message; the two strings of an entry must stay the same.
constexpr SyscallRegistration kIndexedCalls[] = {
    {"voice_ch", voice_ch},
    {"voice_ch_stop", [](const SyscallArgs& c) { return stop_in<voices>(c, "voice_ch_stop"); }},
    {"voice_ch_vol",
     [](const SyscallArgs& c) { return vol_in<voices>(c, "voice_ch_vol", kVoice); }},
    {"voice_ch_fade",
     [](const SyscallArgs& c) { return fade_in<voices>(c, "voice_ch_fade", kVoice); }},
    {"voice_ch_fadeout",
     [](const SyscallArgs& c) { return fadeout_in<voices>(c, "voice_ch_fadeout"); }},
    {"voice_ch_stat", [](const SyscallArgs& c) { return stat_in<voices>(c, "voice_ch_stat"); }},
    {"voice_ch_wait", [](const SyscallArgs& c) { return wait_in<voices>(c, "voice_ch_wait"); }},
    {"voice_ch_get_fn",
     [](const SyscallArgs& c) { return get_fn_in<voices>(c, "voice_ch_get_fn"); }},
    {"voice_ch_pan", voice_ch_pan},
    {"sound_ch", sound_ch},
    {"sound_ch_stop", [](const SyscallArgs& c) { return stop_in<sounds>(c, "sound_ch_stop"); }},
    {"sound_ch_vol",
     [](const SyscallArgs& c) { return vol_in<sounds>(c, "sound_ch_vol", kEffect); }},
    {"sound_ch_pan", sound_ch_pan},
    {"sound_ch_fade",
     [](const SyscallArgs& c) { return fade_in<sounds>(c, "sound_ch_fade", kEffect); }},
    {"sound_ch_fadeout",
     [](const SyscallArgs& c) { return fadeout_in<sounds>(c, "sound_ch_fadeout"); }},
    {"sound_ch_stat", [](const SyscallArgs& c) { return stat_in<sounds>(c, "sound_ch_stat"); }},
    {"sound_ch_wait", [](const SyscallArgs& c) { return wait_in<sounds>(c, "sound_ch_wait"); }},
    {"sound_ch_get_fn",
     [](const SyscallArgs& c) { return get_fn_in<sounds>(c, "sound_ch_get_fn"); }},
};

} // namespace

void register_indexed_calls(SyscallTable& table) {
    register_syscalls(table, kIndexedCalls);
}

} // namespace tovrel
