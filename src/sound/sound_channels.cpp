/*
 * Keeps the records of the script-visible channels in step with the engine's streams. A start
 * resolves the name to a resource, stops the channel's old stream, checks the player's switches
 * and the skip state, and stores the new stream's id, where 0 stands for no stream. Factors and
 * pending pans are set beforehand and used up by a start, so they must be in place before it.
 * Music names are recorded even when nothing may sound, which lets apply_play_switches start the
 * music later. Saving and restoring work on these records, not on playing positions.
 */
#include "sound/sound_channels.h"

#include "base/sjis.h"
#include "base/text_format.h"
#include "vm/debug_log.h"
#include "vm/skip_modes.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

void stop_id(Sound& sound, int32_t& id) {
    stream_stop(sound.engine, id);
    id = 0;
}

} // namespace

int32_t sound_setting(Sound& sound, SoundSetting s) {
    // Without a hook every setting reads 0, so all switches count as off and all volumes as
    // silent.
    return sound.hooks.setting ? sound.hooks.setting(s) : 0;
}

bool music_on(Sound& sound) {
    // A volume of 0 counts as switched off, so no stream is started just to play silence.
    return sound_setting(sound, SoundSetting::PlayMusic) != 0 &&
           sound_setting(sound, SoundSetting::MusicVolume) != 0;
}

bool effects_on(Sound& sound) {
    return sound_setting(sound, SoundSetting::PlaySound) != 0 &&
           sound_setting(sound, SoundSetting::SoundVolume) != 0;
}

bool talk_male_on(Sound& sound) {
    return sound_setting(sound, SoundSetting::TalkMale) != 0 &&
           sound_setting(sound, SoundSetting::VoiceVolume) != 0;
}

bool talk_female_on(Sound& sound) {
    return sound_setting(sound, SoundSetting::TalkFemale) != 0 &&
           sound_setting(sound, SoundSetting::VoiceVolume) != 0;
}

int32_t scaled_volume(Sound& sound, SoundSetting volume, int32_t factor) {
    // The product is formed in 64 bits so that it can't overflow before the division. A setting of
    // 75 with factor 333 gives 24975 / 1000, cut to 24.
    return static_cast<int32_t>(static_cast<int64_t>(sound_setting(sound, volume)) * factor /
                                kFullFactor);
}

bool audio_usable(Sound& sound) {
    return audio_init(sound.engine) == 0;
}

bool sound_skipping(Sound& sound) {
    return is_skipping(sound.vm);
}

bool choice_skip(Sound& sound) {
    return sound.vm.sched.skip.choice;
}

std::optional<std::string> resolve_sound_file(Sound& sound, std::string_view name,
                                              std::string_view family) {
    std::string base(sjis::file_stem(name));
    // The order matters: when both resources exist, the .wav is taken. An extension in the
    // script's name has no say, as the stem has already lost it.
    for (const char* ext : {".wav", ".ogg"}) {
        if (resource_exists(sound.vm.storage, base + ext)) {
            return base + ext;
        }
    }
    std::string message = std::string(family) +
                          sjis_format(" : ファイル[%s]が存在しません", std::string(name).c_str());
    // The two settings are independent, so a missing file can be reported, logged, both or
    // neither; the caller gets nullopt in each case.
    if (sound_setting(sound, SoundSetting::ReprotNoVoice) != 0) {
        report(sound.vm, message);
    }
    if (sound_setting(sound, SoundSetting::LogNoVoice) != 0) {
        append_debug_log(sound.vm, message);
    }
    return std::nullopt;
}

bool sound_file_exists(Sound& sound, std::string_view name) {
    std::string base(sjis::file_stem(name));
    return resource_exists(sound.vm.storage, base + ".wav") ||
           resource_exists(sound.vm.storage, base + ".ogg");
}

void music_forget(Sound& sound) {
    MusicChannel& m = sound.channels.music;
    // Only the record is emptied. A running stream would play on with its id lost, so music_stop
    // ends it first. The saved names stay, and music_restore can still bring them back.
    m.id = 0;
    m.file.clear();
    m.loop_file.clear();
    m.factor = kFullFactor;
}

void music_stop(Sound& sound) {
    stream_stop(sound.engine, sound.channels.music.id);
    music_forget(sound);
}

void music_start(Sound& sound, std::string_view name, std::string_view loop_part, bool loop) {
    MusicChannel& m = sound.channels.music;
    // Both names are resolved before the channel is touched, so a missing file leaves the current
    // music playing.
    std::optional<std::string> file = resolve_sound_file(sound, name, "music");
    if (!file) {
        return;
    }
    std::string loop_file;
    if (!loop_part.empty()) {
        std::optional<std::string> resolved = resolve_sound_file(sound, loop_part, "music");
        if (!resolved) {
            return;
        }
        loop_file = *resolved;
    }
    // Asking for the pair that is already playing doesn't start it over. The comparison uses
    // resolved names, so the script may spell them with or without folder and extension.
    if (stream_status(sound.engine, m.id) != 0 && sjis::equals_nocase(*file, m.file) &&
        sjis::equals_nocase(loop_file, m.loop_file)) {
        return;
    }
    // Recorded before the switches are checked: with music off the id stays 0, but the names are
    // there for apply_play_switches.
    m.file = *file;
    m.loop_file = loop_file;
    m.loop = loop;
    stop_id(sound, m.id);
    if (!choice_skip(sound) && music_on(sound)) {
        m.id = stream_start(sound.engine, m.file, m.loop_file,
                            scaled_volume(sound, SoundSetting::MusicVolume, m.factor), loop);
    }
    // The factor holds for one start; the next one is back at 1000 unless it is set again.
    m.factor = kFullFactor;
}

void music_save(Sound& sound) {
    MusicChannel& m = sound.channels.music;
    m.saved_file = m.file;
    m.saved_loop_file = m.loop_file;
    m.saved_loop = m.loop;
}

void music_restore(Sound& sound) {
    MusicChannel& m = sound.channels.music;
    if (sjis::equals_nocase(m.saved_file, m.file) &&
        sjis::equals_nocase(m.saved_loop_file, m.loop_file) && m.saved_loop == m.loop) {
        return;
    }
    // Nothing was playing when the state was saved, so restoring it means silence.
    if (m.saved_file.empty()) {
        music_stop(sound);
        return;
    }
    std::string file = m.saved_file, loop_file = m.saved_loop_file;
    music_start(sound, file, loop_file, m.saved_loop);
}

void sound_start(Sound& sound, int32_t n, std::string_view name, std::string_view loop_part,
                 bool loop) {
    if (!audio_usable(sound)) {
        return;
    }
    static constexpr const char* kFamilies[] = {"sound", "sound2", "sound3", "sound4"};
    // n indexes both this array and kFamilies without a check, so it must be 0 to 3.
    SoundChannel& c = sound.channels.sounds[static_cast<size_t>(n)];
    // Unlike music, the old sound ends before the new name is resolved; a missing file leaves the
    // channel silent and empty.
    stop_id(sound, c.id);
    c.loop = loop;
    c.file.clear();
    c.loop_file.clear();
    std::optional<std::string> file = resolve_sound_file(sound, name, kFamilies[n]);
    if (!file) {
        return;
    }
    std::string loop_file;
    if (!loop_part.empty()) {
        std::optional<std::string> resolved = resolve_sound_file(sound, loop_part, kFamilies[n]);
        if (!resolved) {
            return;
        }
        loop_file = *resolved;
    }
    c.file = *file;
    c.loop_file = loop_file;
    if (effects_on(sound) && !choice_skip(sound)) {
        c.id = stream_start(sound.engine, c.file, c.loop_file,
                            scaled_volume(sound, SoundSetting::SoundVolume, c.factor), loop);
        // The pan can only be applied now, since it needs the id the start returned.
        if (c.pending_pan) {
            stream_set_pan(sound.engine, c.id, *c.pending_pan);
        }
    }
    c.factor = kFullFactor;
    c.pending_pan.reset();
}

int32_t fast_voice_start(Sound& sound, const std::string& file, int32_t volume, bool loop,
                         std::optional<int32_t> pan) {
    if (sound.debug_mode && sound_setting(sound, SoundSetting::FastVoicePlay) != 0) {
        set_fast_voice(sound.engine);
    }
    // Before the start there is no id yet, so the pan is left with the engine as pending;
    // afterwards it is also set on the new stream.
    if (pan) {
        set_pending_pan(sound.engine, *pan);
    }
    int32_t id = stream_start(sound.engine, file, "", volume, loop);
    if (pan) {
        stream_set_pan(sound.engine, id, *pan);
    }
    return id;
}

void play_voice(Sound& sound, std::string_view name, int32_t loop_digit, bool male_next,
                bool skip_next) {
    VoiceChannel& v = sound.channels.voice;
    bool playable = !skip_next && (male_next ? talk_male_on(sound) : talk_female_on(sound));
    stop_id(sound, v.id);
    // Resolved even when the voice won't play, so a missing file is still reported with voices off
    // or skipped.
    std::optional<std::string> file = resolve_sound_file(sound, name, "voice");
    if (file && playable && !sound_skipping(sound)) {
        v.id = fast_voice_start(sound, *file,
                                scaled_volume(sound, SoundSetting::VoiceVolume, v.factor),
                                loop_digit != 0, v.pending_pan);
    }
    // Cleared whether or not the voice played, so a skipped line's pan and factor don't carry over
    // to the next one.
    v.pending_pan.reset();
    v.factor = kFullFactor;
}

void play_voice_record(Sound& sound, std::string_view name, int32_t loop_digit) {
    VoiceChannel& v = sound.channels.voice;
    play_voice(sound, name, loop_digit, v.male_next, v.skip_next);
    v.male_next = false;
    v.skip_next = sound.voice_skip_default;
}

void reset_sound_state(Sound& sound) {
    KeepChannels keep = sound.vm.sched.keep_channels;
    // The request to keep channels counts for one reset only, so it is cleared before any of the
    // returns below.
    sound.vm.sched.keep_channels = KeepChannels::None;
    SoundChannels& ch = sound.channels;
    if (keep == KeepChannels::MusicAndSound) {
        return;
    }
    if (keep == KeepChannels::Music) {
        // Only the music plays on: every other channel ends and is emptied.
        MusicChannel music = ch.music;
        // Streams are stopped one by one because stop_all_streams would end the music too. The
        // copied record keeps the music's id, so it can still be controlled afterwards.
        stop_id(sound, ch.voice.id);
        for (SoundChannel& c : ch.sounds) {
            stop_id(sound, c.id);
        }
        for (IndexedBank* bank : {&ch.voice_ch, &ch.sound_ch}) {
            for (int32_t& id : bank->ids) {
                stop_id(sound, id);
            }
        }
        ch = SoundChannels{};
        ch.music = music;
        // A fresh voice record starts with skip_next off, so the script's default has to be put
        // back.
        ch.voice.skip_next = sound.voice_skip_default;
        return;
    }
    stop_all_streams(sound.engine);
    ch = SoundChannels{};
    ch.voice.skip_next = sound.voice_skip_default;
}

void apply_user_volume(Sound& sound) {
    SoundChannels& ch = sound.channels;
    // Changes volumes only; a stream set to 0 here keeps running until apply_play_switches stops
    // it.
    stream_set_volume(sound.engine, ch.music.id,
                      scaled_volume(sound, SoundSetting::MusicVolume, ch.music.factor));
    stream_set_volume(sound.engine, ch.voice.id,
                      scaled_volume(sound, SoundSetting::VoiceVolume, ch.voice.factor));
    stream_set_volume(sound.engine, ch.sounds[0].id,
                      scaled_volume(sound, SoundSetting::SoundVolume, ch.sounds[0].factor));
}

void apply_play_switches(Sound& sound) {
    SoundChannels& ch = sound.channels;
    MusicChannel& m = ch.music;
    if (!music_on(sound)) {
        // The names survive this stop, and the branch below uses them to start the music again
        // once it is switched on.
        stop_id(sound, m.id);
    } else if (stream_status(sound.engine, m.id) == 0 && !m.file.empty()) {
        m.id = stream_start(sound.engine, m.file, m.loop_file,
                            scaled_volume(sound, SoundSetting::MusicVolume, m.factor), m.loop);
    }
    if (!effects_on(sound)) {
        for (SoundChannel& c : ch.sounds) {
            stop_id(sound, c.id);
        }
    }
}

SoundSaveState save_sound_state(Sound& sound) {
    SoundChannels& ch = sound.channels;
    SoundSaveState s;
    if (!ch.music.file.empty()) {
        s.music_file = ch.music.file;
        s.music_loop_file = ch.music.loop_file;
    }
    s.music_loop = ch.music.loop ? 1 : 0;
    s.music_factor = ch.music.factor;
    s.voice_factor = ch.voice.factor;
    for (size_t i = 0; i < ch.sounds.size(); ++i) {
        const SoundChannel& c = ch.sounds[i];
        // Only loops still running are saved; a one-shot sound would otherwise be heard again
        // after loading.
        if (c.loop && stream_status(sound.engine, c.id) != 0) {
            s.sound_files[i] = c.file;
            s.sound_loop_files[i] = c.loop_file;
        }
        s.sound_factors[i] = c.factor;
    }
    return s;
}

void restore_sound_state(Sound& sound, const SoundSaveState& s) {
    SoundChannels& ch = sound.channels;
    // Factors go in before the starts, which read them for the volume and then set them back to
    // 1000.
    ch.music.factor = s.music_factor;
    ch.music.loop = s.music_loop != 0;
    ch.voice.factor = s.voice_factor;
    for (size_t i = 0; i < ch.sounds.size(); ++i) {
        ch.sounds[i].factor = s.sound_factors[i];
    }
    if (s.music_file.empty()) {
        music_stop(sound);
    } else {
        music_start(sound, s.music_file, s.music_loop_file, ch.music.loop);
    }
    for (size_t i = 0; i < ch.sounds.size(); ++i) {
        if (!s.sound_files[i].empty()) {
            // Loops unconditionally, since save_sound_state stores names of looping sounds only.
            sound_start(sound, static_cast<int32_t>(i), s.sound_files[i], s.sound_loop_files[i],
                        true);
        }
    }
}

} // namespace tovrel
