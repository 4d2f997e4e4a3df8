/*
 * Fills the hooks through which the menu, saves, sound, text and movie use one another without
 * depending on each other directly. The lambdas hold a reference to the Runtime and look up its
 * state when called, so they see current values. Between the sound and the saves, two converters
 * translate one side's state type into the other's.
 */
#include "shell/subsystem_joins.h"

#include "graphics/movie.h"
#include "graphics/pcm_source.h"
#include "shell/display_wiring.h"
#include "shell/menu_state.h"
#include "shell/modal_dialog.h"
#include "shell/movie_wiring.h"
#include "sound/sound_channels.h"
#include "text/message_records.h"
#include "text/message_state.h"
#include "text/text_slots.h"

#include <algorithm>

namespace tovrel {
namespace {

void join_menu(Runtime& rt) {
    MenuHooks& menu = rt.shell.menu.hooks;
    menu.enter_full_screen = [&rt] { switch_screen_mode(rt, true); };
    menu.enter_window_mode = [&rt] { switch_screen_mode(rt, false); };
    menu.close_movie = [&rt] { close_movie(rt); };
    menu.save_allowed = [&rt] { return rt.persist.saving_allowed; };
    menu.message_text = [&rt] { return current_page_text(rt.text); };
}

// The pairing of fields here must mirror sound_state_of: a field added to one alone would be lost
// between saving and loading.
SavedSoundState saved_sound_of(const SoundSaveState& now) {
    SavedSoundState saved;
    saved.music = now.music_file;
    saved.music_loop = now.music_loop_file;
    saved.music_loop_flag = now.music_loop;
    saved.music_volume = now.music_factor;
    saved.voice_volume = now.voice_factor;
    // Stops at the smaller of the two counts, so neither side is read or written past its end.
    // With 10 saved channels and 8 sound files, 0 to 7 would be copied and 8 and 9 keep their
    // defaults. The loop files and factors share the index, so they must be at least as long as
    // sound_files.
    for (size_t i = 0; i < kSavedSoundChannels && i < now.sound_files.size(); ++i) {
        saved.sound[i] = now.sound_files[i];
        saved.sound_loop[i] = now.sound_loop_files[i];
        saved.sound_volume[i] = now.sound_factors[i];
    }
    return saved;
}

SoundSaveState sound_state_of(const SavedSoundState& saved) {
    SoundSaveState back;
    back.music_file = saved.music;
    back.music_loop_file = saved.music_loop;
    back.music_loop = saved.music_loop_flag;
    back.music_factor = saved.music_volume;
    back.voice_factor = saved.voice_volume;
    // The bound is the size sound_files has in a newly made SoundSaveState; channels not reached
    // keep that object's defaults.
    for (size_t i = 0; i < kSavedSoundChannels && i < back.sound_files.size(); ++i) {
        back.sound_files[i] = saved.sound[i];
        back.sound_loop_files[i] = saved.sound_loop[i];
        back.sound_factors[i] = saved.sound_volume[i];
    }
    return back;
}

// Saving takes the message log, the sound state and the pending text from
// their subsystems and gives them back; its dialogs, and the save dialogs of
// captures and text files, hide the movie.
void join_saves(Runtime& rt) {
    PersistHooks& h = rt.persist.hooks;
    h.refresh_menu = [&rt] { refresh_menu(rt); };
    h.stop_movie = [&rt] { close_movie(rt); };
    h.dialog_opened = [&rt] { modal_dialog_begin(rt); };
    h.dialog_closed = [&rt] { modal_dialog_end(rt); };
    // The interpreter's own dialogs go through the same begin and end as the save dialogs, so each
    // opening needs its closing here too.
    rt.vm.hooks.dialog_opened = [&rt] { modal_dialog_begin(rt); };
    rt.vm.hooks.dialog_closed = [&rt] { modal_dialog_end(rt); };
    h.save_message_log = [&rt] {
        MessageSnapshot now = take_message_snapshot(rt.text);
        SavedMessageLog saved;
        saved.window_flag = now.shown;
        saved.buffer.assign(now.log.begin(), now.log.end());
        return saved;
    };
    h.restore_message_log = [&rt](const SavedMessageLog& saved) {
        MessageSnapshot back;
        back.shown = saved.window_flag;
        // Copies the smaller of the two sizes: a saved log of 100 elements for a buffer of 80
        // would be cut to its first 80, while one of 50 would leave the last 30 as MessageSnapshot
        // starts them.
        std::copy_n(saved.buffer.begin(), std::min(saved.buffer.size(), back.log.size()),
                    back.log.begin());
        restore_message_snapshot(rt.text, back);
    };
    h.save_sound_state = [&rt] { return saved_sound_of(save_sound_state(rt.sound)); };
    h.restore_sound_state = [&rt](const SavedSoundState& saved) {
        restore_sound_state(rt.sound, sound_state_of(saved));
    };
    // The message window's pending text is the one text state of a thread.
    h.set_aside_text_state = [&rt](ScriptThread&) { set_aside_pending(rt.text.window.slots); };
    h.give_back_text_state = [&rt](ScriptThread&) { give_back_pending(rt.text.window.slots); };
    h.free_set_aside_text_state = [&rt] { free_set_aside(rt.text.window.slots); };
}

// A voice goes through the message window as its record, logged for the
// backlog's replays, and is played from there.
void join_voices(Runtime& rt) {
    rt.sound.hooks.voice_record = [&rt](std::string_view record) {
        // apply_record needs a running thread; without one, as after exec_out, the record is
        // refused with false.
        if (!rt.vm.current) {
            return false;
        }
        apply_record(rt.text, rt.vm, *rt.vm.current, record, false);
        return true;
    };
    // The way back from the message window: the sound starts here, not in voice_record.
    rt.text.window.hooks.play_voice = [&rt](std::string_view name, int32_t loop) {
        play_voice_record(rt.sound, name, loop);
    };
}

// The movie's sound is mixed with the channels at the device's rate.
void join_movie_sound(Runtime& rt) {
    // The movie object must exist before this runs, as its hooks are reached through the pointer.
    MovieHooks& h = rt.graphics.movie->hooks;
    h.attach_sound = [&rt](std::shared_ptr<PcmPullSource> sound) {
        // The inner lambda holds its own share of the source, which keeps it alive for as long as
        // the mixer holds the lambda, even if the movie lets go first. Detaching puts an empty
        // function in its place.
        rt.sound.engine.mixer.set_frame_source(
            [sound](int16_t* out, size_t frames) { return sound->pull(out, frames); });
    };
    h.detach_sound = [&rt] { rt.sound.engine.mixer.set_frame_source({}); };
    // Resets the whole sound state, the same call exec_out makes, not just the movie's own sound.
    h.stop_audio = [&rt] { reset_sound_state(rt.sound); };
}

} // namespace

// The four joins set separate hooks, so their order is free.
void join_subsystems(Runtime& rt) {
    join_menu(rt);
    join_saves(rt);
    join_voices(rt);
    join_movie_sound(rt);
}

} // namespace tovrel
