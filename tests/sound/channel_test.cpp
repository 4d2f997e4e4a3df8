// The script channels through their calls.
#include "base/text_format.h"
#include "sound/sound_channels.h"
#include "sound_fixture.h"

#include <cstdio>

namespace tovrel::test {
namespace {

// Tests drive the channels through script calls, then compare the channel records in ch() with the
// engine's streams.
class ChannelTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        for (const char* name : {"bgm", "bgm2", "intro", "se", "v01"}) {
            put(std::string(name) + ".wav", pcm_wav_file(tone(1000, 440), 2, 44100));
        }
        put("song.ogg", ogg_vorbis_file(tone(300, 440), 2, 44100));
        // All files must be in place before this call, which makes them known to storage.
        register_data();
        reset_sound_state(sound); // starts the streaming thread, as start-up does
    }
    // One call with integer and text arguments in script order.
    int32_t call(const std::string& name, const std::vector<std::string>& args = {}) {
        std::string body;
        // Arguments are pushed last to first. The call sound_ch with 5 and se becomes spush "se",
        // push 5, sys sound_ch 2.
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            // A leading digit or minus sign makes an argument a number, so a file name may not
            // start with one. The empty test comes first because an empty name is valid text and
            // has no first character.
            bool number = !it->empty() &&
                          (std::isdigit(static_cast<unsigned char>((*it)[0])) || (*it)[0] == '-');
            body += number ? "push " + *it + "\n" : "spush \"" + *it + "\"\n";
        }
        body += "sys " + name + " " + std::to_string(args.size());
        return eval(body).i;
    }
    // Every argument is pushed as a number here, unlike in call, and the result is read as text.
    std::string call_text(const std::string& name, const std::vector<std::string>& args = {}) {
        std::string body;
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            body += "push " + *it + "\n";
        }
        return eval(body + "sys " + name + " " + std::to_string(args.size())).text;
    }
    // A copy of the Stream's record, or an empty one when it is gone.
    struct Seen {
        bool exists = false;
        int32_t volume = 0;
        bool pan_pending = false;
        int32_t pan = 0;
        int32_t loop = 0;
        std::string file;
    };
    Seen stream(int32_t id) {
        // The streaming thread works on the same list, so the search holds the lock and hands out
        // a copy that stays valid after the lock is released.
        std::lock_guard lock(sound.engine.stream_lock);
        for (const auto& s : sound.engine.streams) {
            if (s->id == id) {
                return {true, s->volume, s->pan_pending, s->pan, s->loop, s->file_name};
            }
        }
        return {};
    }
    SoundChannels& ch() { return sound.channels; }
};

TEST_F(ChannelTest, TheSameMusicIsNotStartedAgain) {
    call("music", {"BGM"});
    int32_t first = ch().music.id;
    ASSERT_NE(first, 0);
    EXPECT_EQ(ch().music.file, "BGM.wav");
    // The comparison ignores upper and lower case as well as the loop flag, so the stream keeps
    // its id.
    call("music", {"bgm", "0"}); // another loop flag: still the same music
    EXPECT_EQ(ch().music.id, first);
    call("music", {"bgm2"});
    EXPECT_NE(ch().music.id, first);
    EXPECT_EQ(stream_status(sound.engine, first), 0); // the old music was stopped
    // An empty name stops the music and forgets the file.
    call("music", {""});
    EXPECT_EQ(ch().music.id, 0);
    EXPECT_EQ(ch().music.file, "");
}

TEST_F(ChannelTest, MusicVolumesCombineTheFactorWithTheUserVolume) {
    settings[SoundSetting::MusicVolume] = 650;
    call("music", {"bgm"});
    EXPECT_EQ(stream(ch().music.id).volume, 650);
    // The stream gets user volume times factor over 1000: 650 * 500 / 1000 = 325.
    call("music_vol", {"500"});
    EXPECT_EQ(stream(ch().music.id).volume, 325);
    call("music", {"bgm2"});
    EXPECT_EQ(stream(ch().music.id).volume, 325); // the factor once
    // Starting bgm2 used the factor up: its stream keeps 325, but the channel is back at 1000 and
    // the next start gets the plain 650.
    EXPECT_EQ(ch().music.factor, 1000);
    call("music", {"bgm"});
    EXPECT_EQ(stream(ch().music.id).volume, 650);
    settings[SoundSetting::MusicVolume] = 200;
    apply_user_volume(sound);
    EXPECT_EQ(stream(ch().music.id).volume, 200);
}

TEST_F(ChannelTest, PansWaitForTheNextStart) {
    call("sound_pan", {"-3000"});
    call("sound", {"se"});
    Seen s = stream(ch().sounds[0].id);
    EXPECT_TRUE(s.pan_pending);
    EXPECT_EQ(s.pan, -3000);
    call("sound", {"se"});
    EXPECT_FALSE(stream(ch().sounds[0].id).pan_pending); // one start only

    // The pan is set with channel 3 but taken by the next start, here on channel 5. The start on 6
    // then finds none left.
    call("sound_ch_pan", {"3", "2500"});
    call("sound_ch", {"5", "se"});
    EXPECT_EQ(stream(ch().sound_ch.ids[5]).pan, 2500);
    call("sound_ch", {"6", "se"});
    EXPECT_FALSE(stream(ch().sound_ch.ids[6]).pan_pending);

    call("voice_pan", {"1200"});
    call("voice_direct", {"v01"});
    EXPECT_EQ(stream(ch().voice.id).pan, 1200);
}

TEST_F(ChannelTest, IndexedChannelsOutsideTheRangeAreReported) {
    // Index 20 is already refused, like -1 and 25. A null third entry means that the call takes
    // the channel number only.
    const char* calls[][3] = {{"voice_ch", "20", "v01"},
                              {"sound_ch_stop", "-1", nullptr},
                              {"voice_ch_stat", "25", nullptr},
                              {"sound_ch_get_fn", "20", nullptr}};
    for (const auto& c : calls) {
        std::vector<std::string> args = {c[1]};
        if (c[2]) {
            args.emplace_back(c[2]);
        }
        reports.clear();
        call(c[0], args);
        ASSERT_EQ(reports.size(), 1u) << c[0];
        EXPECT_EQ(reports[0], std::string(c[0]) + " : chは0～20です");
    }
}

TEST_F(ChannelTest, VoiceSwitchesAndTheSkipFlag) {
    // With this switch off, voice and voice_ch start nothing, though voice still remembers the
    // name. voice_direct does not look at the switch.
    settings[SoundSetting::TalkFemale] = 0;
    call("voice", {"v01"});
    EXPECT_EQ(ch().voice.id, 0);
    EXPECT_EQ(ch().voice.last_name, "v01");
    call("voice_ch", {"2", "v01"});
    EXPECT_EQ(ch().voice_ch.ids[2], 0);
    call("voice_direct", {"v01"});
    EXPECT_NE(ch().voice.id, 0);
    // Makes the next voice obey TalkMale instead of TalkFemale. The mark is used up by that one
    // call.
    call("voice_male_next");
    call("voice", {"v01"}); // TalkMale is on
    EXPECT_NE(ch().voice.id, 0);
    EXPECT_FALSE(ch().voice.male_next);

    settings[SoundSetting::TalkFemale] = 1;
    // Skips a single voice; the same call right after it plays.
    call("voice_skip_next");
    call("voice", {"v01"});
    EXPECT_EQ(ch().voice.id, 0);
    call("voice", {"v01"});
    EXPECT_NE(ch().voice.id, 0);
    settings[SoundSetting::VoiceVolume] = 0; // counts as off
    call("voice", {"v01"});
    EXPECT_EQ(ch().voice.id, 0);

    // VOICESKIPDEF 1: skip-next returns after every record, also after a reset.
    settings[SoundSetting::VoiceVolume] = 1000;
    // The reset must follow, since it is what puts skip_next back for the first voice.
    sound.voice_skip_default = true;
    reset_sound_state(sound);
    call("voice", {"v01"});
    EXPECT_EQ(ch().voice.id, 0);
    EXPECT_TRUE(ch().voice.skip_next);
}

TEST_F(ChannelTest, TheMessageWindowTakesTheVoiceRecord) {
    std::vector<std::string> records;
    // Returning true means that the hook has taken the record, so the channel plays nothing
    // itself.
    sound.hooks.voice_record = [&](std::string_view r) {
        records.emplace_back(r);
        return true;
    };
    call("voice", {"v01", "1"});
    // The record is built from v, the loop argument 1 and the name v01.
    EXPECT_EQ(records, std::vector<std::string>{"v1v01"});
    EXPECT_EQ(ch().voice.id, 0);
    play_voice_record(sound, "v01", 1);
    // A loop argument of 1 ends up as -1 in the stream.
    EXPECT_EQ(stream(ch().voice.id).loop, -1);
}

TEST_F(ChannelTest, MissingFilesAreReportedWithTheFamilyName) {
    call("music", {"nothing"});
    call("sound3", {"se/nothing.wav"});
    call("sound_ch", {"1", "nothing"});
    EXPECT_EQ(reports, (std::vector<std::string>{"music : ファイル[nothing]が存在しません",
                                                 "sound3 : ファイル[se/nothing.wav]が存在しません",
                                                 "sound_ch : ファイル[nothing]が存在しません"}));
    // Both existence calls find a file without its extension, whether ogg or wav, and add no
    // report when it is missing.
    EXPECT_EQ(call("sound_file_exists", {"song"}), 1);
    EXPECT_EQ(call("sound_file_exists2", {"bgm"}), 1);
    EXPECT_EQ(call("sound_file_exists", {"nothing"}), 0);
    EXPECT_EQ(reports.size(), 3u);
    // With this setting at 0, a missing voice goes unreported and the count stays at three.
    settings[SoundSetting::ReprotNoVoice] = 0;
    call("voice_direct", {"nothing"});
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(ChannelTest, ChoiceSkipRemembersWithoutPlaying) {
    // While choice skip is on, a call stores the completed file name but starts no stream.
    vm.sched.skip.choice = true;
    call("music", {"bgm"});
    EXPECT_EQ(ch().music.id, 0);
    EXPECT_EQ(ch().music.file, "bgm.wav");
    call("sound2", {"se", "1"});
    EXPECT_EQ(ch().sounds[1].id, 0);
    EXPECT_EQ(ch().sounds[1].file, "se.wav");
    vm.sched.skip.choice = false;
    apply_play_switches(sound); // music on and none playing: it starts
    EXPECT_NE(ch().music.id, 0);
    // Switching music off stops the stream but keeps the file name, which is what the switch needs
    // to start it again.
    settings[SoundSetting::PlayMusic] = 0;
    apply_play_switches(sound);
    EXPECT_EQ(ch().music.id, 0);
    EXPECT_EQ(ch().music.file, "bgm.wav");
}

TEST_F(ChannelTest, SkippingStopsWaitsAndVoices) {
    // The sound loops, so without the skip it would not end by itself.
    call("sound", {"se", "1"});
    int32_t id = ch().sounds[0].id;
    vm.sched.skip.forced = true;
    // The wait returns at once and also stops the sound it was waiting for.
    EXPECT_EQ(call("sound_wait"), 0);
    EXPECT_EQ(ch().sounds[0].id, 0);
    EXPECT_EQ(stream_status(sound.engine, id), 0);
    call("voice_ch", {"4", "v01"});
    EXPECT_EQ(ch().voice_ch.ids[4], 0);
    EXPECT_EQ(ch().voice_ch.names[4], "v01");
    call("music", {"bgm"}); // only choice skip holds music back
    EXPECT_NE(ch().music.id, 0);
    // The clock is not moved after this call, so the id can only be 0 if the fade was dropped.
    call("music_fadeout", {"1000"}); // no time while skipping: gone at once
    EXPECT_EQ(ch().music.id, 0);
}

TEST_F(ChannelTest, MusicSaveRestoreAndTheSavedState) {
    call("music_intro", {"intro", "bgm"});
    call("music_save");
    int32_t id = ch().music.id;
    // The saved music is the one already playing, so it is not restarted.
    call("music_restore");
    EXPECT_EQ(ch().music.id, id);
    call("music", {"bgm2"});
    // After a change of music, restoring starts a new stream with both the intro and its loop
    // part.
    call("music_restore");
    EXPECT_NE(ch().music.id, id);
    EXPECT_EQ(ch().music.file, "intro.wav");
    EXPECT_EQ(ch().music.loop_file, "bgm.wav");

    // Channel numbers in call names start at 1, so sound4 is index 3 and the plain sound_vol is
    // index 0.
    call("sound4_intro", {"intro", "se"});
    call("sound_vol", {"300"});
    SoundSaveState saved = save_sound_state(sound);
    EXPECT_EQ(saved.music_file, "intro.wav");
    EXPECT_EQ(saved.sound_files[3], "intro.wav");
    EXPECT_EQ(saved.sound_loop_files[3], "se.wav");
    EXPECT_EQ(saved.sound_factors[0], 300);
    // The reset also clears the name kept by music_save, so everything checked after it has to
    // come from saved.
    reset_sound_state(sound);
    EXPECT_EQ(ch().music.id, 0);
    EXPECT_EQ(ch().music.saved_file, "");
    restore_sound_state(sound, saved);
    EXPECT_EQ(stream(ch().music.id).file, "intro.wav");
    EXPECT_EQ(stream(ch().sounds[3].id).file, "intro.wav");
    EXPECT_EQ(ch().sounds[0].factor, 300);
}

TEST_F(ChannelTest, AResetKeepsWhatThreadEndAllAskedFor) {
    call("music", {"bgm"});
    call("sound", {"se", "1"});
    vm.sched.keep_channels = KeepChannels::MusicAndSound;
    reset_sound_state(sound);
    EXPECT_NE(ch().sounds[0].id, 0);
    // The request is set anew before each reset, because a reset puts it back to None.
    vm.sched.keep_channels = KeepChannels::Music;
    reset_sound_state(sound);
    EXPECT_NE(ch().music.id, 0);
    EXPECT_EQ(ch().sounds[0].id, 0);
    EXPECT_EQ(vm.sched.keep_channels, KeepChannels::None);
}

TEST_F(ChannelTest, GetFnWhilePlayingAndTheWaitEnds) {
    call("sound", {"se", "1"});
    EXPECT_EQ(call_text("sound_get_fn"), "se.wav");
    // The tone lasts 1000 ms, so a looping sound is in a later pass by now. It then counts as
    // finished: the file name is empty and a wait returns at once.
    pass(2500); // past its first pass: status -1
    EXPECT_EQ(call("sound_stat"), -1);
    EXPECT_EQ(call_text("sound_get_fn"), "");
    EXPECT_EQ(call("sound_wait"), 0);
}

} // namespace
} // namespace tovrel::test
