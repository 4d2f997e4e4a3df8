// The settings dialogs in the tovrel program: opened by the scripts and the
// menu, answered by --dialogs form lines, read back by the scripts' calls,
// kept in the settings file, and the music preview heard in the capture.
#include "base/cp932.h"
#include "game_runner.h"
#include "tone/tone.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// The REG_GLOBAL and REG_LOCAL values are the two names the tests pass to settings_file, so a
// change here must be made there too. TITLEBAR comes back in the caption of the missing-voice box.
// The text ends in a newline so that a test can append its own lines.
constexpr const char* kEnv = "TITLEBAR e2e-config\nREG_GLOBAL E2E\nREG_LOCAL CONFIG\n"
                             "CLIENT_WIDTH 64\nCLIENT_HEIGHT 48\n";

// Builds the two archives the tests here share. The env text is joined in UTF-8 and converted to
// CP932 as a whole, so env_utf8 may hold Japanese but only characters CP932 has: the result is
// dereferenced at once. Each folder is packed after its files are written.
void make_game(GameRunner& g, const std::string& env_utf8, const std::string& source) {
    g.write("fastdata/tovrel.env", *utf8_to_cp932(std::string(kEnv) + env_utf8));
    g.pack("fastdata");
    g.script("start", source);
    g.pack("scenario");
}

// Returns the path for --dialogs. The name is fixed, so a second call on the same runner replaces
// the first text; put all the forms of one run in one call.
std::string dialogs_file(GameRunner& g, const std::string& text) {
    fs::path path = g.log_path("dialogs.txt");
    write_file(path, text);
    return path.string();
}

// The same for --input, under another name so that one run can use both files.
std::string input_file(GameRunner& g, const std::string& text) {
    fs::path path = g.log_path("input.txt");
    write_file(path, text);
    return path.string();
}

// The three dialogs the scripts open, then every value read back.
constexpr const char* kDialogsGame = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void speed_dialog 0
    sys.void sound_dialog 0
    sys.void config_dialog 0
    sys quicksave_failsafe_get 0
    sys quickload_failsafe_get 0
    sys voice_get_musicdown_vol 0
    sys voice_get_continue 0
    sys voice_get_female 0
    sys speed_get_auto 0
    sys speed_get_text 0
    sys speed_get_effect 0
    spush "read"
    sys.void debugout 9
    push 700
    sys.void speed_set_text 1
    push 120
    sys.void volume_set_sound 1
    push 1
    sys.void quicksave_failsafe_set 1
    sys quicksave_failsafe_get 0
    sys speed_get_text 0
    spush "set"
    sys.void debugout 3
    sys.void system_end 0
    ret
)";

// Each dialog starts from what the one before left. Control 1005 shows this: it is 0 in the sound
// dialog, is set to 1 there, appears as 1 on the tabbed dialog's page 2 and is set back to 0. The
// box switches the female voices off, so unticked reads back as voice_get_female 1 and is stored
// as TalkFemale=1.
TEST(ConfigDialogs, ScriptsOpenTheDialogsAndReadBackWhatThePlayerChose) {
    GameRunner g;
    make_game(g, "EFFECTSPEED 500\nCTRLKEYDEF 1\nQUICKLOAD_FAILSAFE 1\n", kDialogsGame);
    // The forms stand in the order in which the script opens the dialogs. In CONFIG_ALL the same
    // id means different controls on different pages, so a set belongs to the page chosen by the
    // last tab: 1006 is set once on the first page and again after tab 3.
    std::string dialogs = dialogs_file(g, "form SPEEDCONFIG set 1002 2500; set 1003 4000; ok\n"
                                          "form VOLUMECONFIG set 1002 400; set 1005 1; ok\n"
                                          "form CONFIG_ALL set 1001 2000; set 1006 0; tab 3; "
                                          "set 1006 0; tab 4; set 1008 1; tab 2; "
                                          "set 1005 0; set 1015 0; set 1062 300; ok\n");
    RunResult r = g.run(
        {"--headless", "--dialogs", dialogs, "--log", g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // debugout prints from the top of the stack down, so the values appear in the reverse of the
    // order in which the script read them: the effect speed, read last, comes first, and the quick
    // save confirmation, read first, comes last.
    EXPECT_EQ(read_file(g.log_path()),
              "debug read 1000 2500 4000 1 1 300 0 0 \ndebug set 700 1 \n");
    // The lines are searched for one by one, so their order in the output is not checked. The
    // first slider's 500 is the env file's EFFECTSPEED, and the tick at 1006 its
    // QUICKLOAD_FAILSAFE 1.
    for (const char* shown : {
             "form [スピード設定] SPEEDCONFIG\n",
             "form control 1001 slider 500 \"画面効果\" 0..5000\n",
             "form control 1004 check 0 \"CTRLキーのスキップ動作は既読のみ\"\n",
             "form control 1005 check 0 \"女性の音声をＯＦＦ\"\n",
             "form [コンフィグレーション] CONFIG_ALL\n",
             "form page 1 システム\n",
             "form control 1001 slider 1000 \"画面効果\" 0..5000\n",
             "form control 1006 check 1 \"クイックロード時に確認ダイアログを表示する\"\n",
             "form page 2 サウンド\n",
             "form control 1005 check 1 \"女性の音声をＯＦＦ\"\n",
             "form page 3 スクリーン\n",
             "form page 4 フォント\n",
         }) {
        EXPECT_NE(r.err.find(shown), std::string::npos) << shown << r.err;
    }
    std::string settings = read_file(g.settings_file("E2E", "CONFIG"));
    // Some values come from the script's calls after the dialogs: MojiSpeed is 700, not the 2500
    // chosen in the dialog, and SoundVolume is 120. CONFIG_LASTPAGE counts from 0, so ending on
    // tab 2 stores 1.
    for (const char* line :
         {"EffectSpeed=1000\n", "MojiSpeed=700\n", "AutoSpeed=4000\n", "VoiceVolume=400\n",
          "TalkFemale=1\n", "SoundVolume=120\n", "VoiceContinue=1\n", "VoiceMusicdownVol=300\n",
          "CONFIG_LASTPAGE=1\n", "SaveScreenpos=0\n", "FontBold=1\n", "QuickloadFailsafe=0\n",
          "QuicksaveFailsafe=1\n", "FastModeFlg_AR=0\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
    }
}

// Three labelled voices; the menu opens the voice dialog twice.
constexpr const char* kVoiceGame = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "あおい"
    spush "みどり"
    spush "あかね"
    sys.void voice_setup 3
    spush "主な人物"
    sys.void voice_setup_caption 1
    push 1000
    sys.void time_wait 1
    push 0
    sys voice_setup_get 1
    push 2
    sys voice_setup_get 1
    push -1
    sys voice_setup_get 1
    push 40
    sys voice_setup_get 1
    spush "first"
    sys.void debugout 5
    push 1000
    sys.void time_wait 1
    push 29
    sys voice_setup_get 1
    push 1
    sys voice_setup_get 1
    sys voice_get_female 0
    spush "all off"
    sys.void debugout 4
    sys.void system_end 0
    ret
)";

TEST(ConfigDialogs, TheVoiceDialogShowsTheScriptsLabelsAndTheirLevelsComeBack) {
    GameRunner g;
    make_game(g, "VOICESEL 1\n", kVoiceGame);
    // The first form silences a single voice, the second switches them all off. Each opening from
    // the menu uses up one line.
    std::string dialogs = dialogs_file(g, "form VOICE_SETUP set 1004 1; ok\n"
                                          "form VOICE_SETUP set 1039 1; ok\n");
    // The script waits 1000 ms twice and reads the levels after each wait. A click at 500 falls in
    // the first wait and one at 1500 in the second, so each dialog is answered before its values
    // are read.
    std::string input = input_file(g, "500 menu 40038\n1500 menu 40038\n");
    RunResult r = g.run({"--headless", "--dialogs", dialogs, "--input", input, "--log",
                         g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Again the last value read is printed first: 1000 is index 40, 0 is index -1, 1000 is index 2
    // and 0 is index 0, the voice just silenced. An index below the range thus reads 0 and one
    // above the labelled voices reads full level. The second line holds the female switch, index 1
    // and index 29.
    EXPECT_EQ(read_file(g.log_path()), "debug first 1000 0 1000 0 \ndebug all off 0 0 0 \n");
    EXPECT_NE(r.err.find("form [音声個別設定] VOICE_SETUP\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("form control 1049 text \"主な人物\"\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("form control 1006 check 0 \"あおい\"\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("form control 1008 "), std::string::npos) << "voice 3 has no label";
    std::string settings = read_file(g.settings_file("E2E", "CONFIG"));
    // VoiceSetupLvl1 stays 1000 although the script has just read 0 for index 1: switching all
    // voices off overrides the single levels and does not overwrite them.
    for (const char* line :
         {"VoiceSetupLvl0=0\n", "VoiceSetupLvl1=1000\n", "IsTalkFemale=0\n", "TalkFemale=0\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
    }
}

// The about box, the support box, the extra options and the about box with
// Ctrl held, all from the menu.
TEST(ConfigDialogs, TheMenuOpensTheAboutSupportAndExtraBoxes) {
    GameRunner g;
    // The ▼ in SUPPORTSTR stands for a line break: the support box must show the two words on
    // separate lines.
    make_game(g, "USEEXTRASETUP 1\nAPPNAME 森の物語\nSUPPORTSTR メール▼ウェブ\n",
              R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 2000
    sys.void time_wait 1
    sys.void system_end 0
    ret
)");
    // The answers follow the order of the menu commands below. The about box is listed twice
    // because it is opened once plainly and once with Ctrl held.
    std::string dialogs = dialogs_file(g, "form ABOUTDIALOG ok\nform USERSUPPORT ok\n"
                                          "form EXTRASETUP set 1077 1; set 1085 1; ok\n"
                                          "form ABOUTDIALOG ok\n");
    // Ctrl last: held, it also skips the script's wait.
    std::string input = input_file(g, "300 menu 40004\n400 menu 40041\n500 menu 40050\n"
                                      "600 key 17 down\n600 menu 40004\n");
    RunResult r = g.run({"--headless", "--dialogs", dialogs, "--input", input, "--log",
                         g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The double backslashes are meant: the program prints a line break inside a control's text as
    // a backslash and an n, which keeps each control on one output line. Control 1007 is expected
    // with two different texts, as the two about boxes differ.
    for (const char* shown : {
             "form control 1007 text \"\\n森の物語\\nBuild Mon Sep 29 09:27:23 2008\\n\\n",
             "form control 1007 text \"\\nＴＯＶＲＥＬ　スクリプトエンジン\\n",
             " Thread(1)\"\n",
             "form [ユーザーサポート] USERSUPPORT\n",
             "form control 1060 text \"メール\\nウェブ\"\n",
             "form [拡張設定] EXTRASETUP\n",
             "form control 1054 radio 1 \"緑\"\n",
         }) {
        EXPECT_NE(r.err.find(shown), std::string::npos) << shown << r.err;
    }
    EXPECT_NE(r.err.find("SPR(0) PAGE("), std::string::npos) << r.err;
    std::string settings = read_file(g.settings_file("E2E", "CONFIG"));
    for (const char* line : {"WindowColor=4\n", "HSceneNormal=2\n", "KokkaWait=0\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
    }
}

// A development game: the debug about box turns on the missing-voice box and
// watches a variable in the status bar.
TEST(ConfigDialogs, TheDebugAboutBoxSetsTheDebugSwitchesAndTheWatchedVariables) {
    GameRunner g;
    // Written without make_game, and fastdata stays an unpacked folder. The menu command 40004
    // opens ABOUTDIALOG_DEBUG in this game, where the packed game above gets ABOUTDIALOG.
    g.write("fastdata/tovrel.env", kEnv);
    g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 42
    set.pop @score
    push 500
    sys.void time_wait 1
    spush "nothing"
    sys.void voice 1
    push 200
    sys.void time_wait 1
    sys.void system_end 0
    ret
)");
    g.pack("scenario");
    std::string dialogs = dialogs_file(g, "form ABOUTDIALOG_DEBUG set 1004 1; edit 1011 @score; "
                                          "set 1006 0; ok\n");
    // At 200 ms the script is still in its first wait of 500 ms, so the switches are set before it
    // asks for the missing voice.
    std::string input = input_file(g, "200 menu 40004\n");
    fs::path answers = g.log_path("answers.txt");
    // Answers the missing-voice box, which the run would otherwise meet without a reply of its
    // own.
    write_file(answers, "retry\n");
    RunResult r = g.run({"--headless", "--dialogs", dialogs, "--input", input, "--answers",
                         answers.string(), "--log", g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("form [バージョン情報] ABOUTDIALOG_DEBUG\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("form control 1013 check 1 \"ログに記録\"\n"), std::string::npos);
    EXPECT_NE(r.err.find("status 42 \n"), std::string::npos) << r.err;
    // The 10 is the script line of the voice call, counting the .entry line as 1. Adding or
    // removing a line above that call changes the expected text.
    EXPECT_NE(
        r.err.find("box retry [e2e-config] START.TVO(10) : voice : ファイル[nothing]が存在しま"
                   "せん -> retry"),
        std::string::npos)
        << "the missing voice is reported in a box";
    std::string settings = read_file(g.settings_file("E2E", "CONFIG"));
    // LogNoVoice is not touched by the form; it keeps the tick shown at control 1013. The other
    // three follow from the form's set and edit steps.
    for (const char* line :
         {"ReprotNoVoice=1\n", "AutoOpenErrorLine=0\n", "WatchList=@score\n", "LogNoVoice=1\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
    }
}

// The menu stays out of reach while a dialog is open, as the owner window of
// a modal dialog is.
TEST(ConfigDialogs, NoSecondDialogOpensOverAnOpenOne) {
    GameRunner g;
    make_game(g, "", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    push 1500
    sys.void time_wait 1
    sys.void system_end 0
    ret
)");
    // The speed dialog opens at 200 ms and stays for 500 ms, so the click at 400 ms comes while it
    // is open. The VOLUMECONFIG answer is there to leave a trace: if that dialog did open, it
    // would store a music volume and the last check would fail.
    std::string dialogs = dialogs_file(g, "form SPEEDCONFIG wait 500; set 1001 300; ok\n"
                                          "form VOLUMECONFIG set 1001 0; ok\n");
    std::string input = input_file(g, "200 menu 40005\n400 menu 40006\n");
    RunResult r = g.run({"--headless", "--dialogs", dialogs, "--input", input, "--log",
                         g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("form [サウンド設定]"), std::string::npos) << r.err;
    std::string settings = read_file(g.settings_file("E2E", "CONFIG"));
    EXPECT_NE(settings.find("EffectSpeed=300\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("MusicVolume="), std::string::npos) << settings;
}

// The quick save asks first once a script set its confirmation.
TEST(ConfigDialogs, QuicksaveFailsafeSetMakesTheQuickSaveAsk) {
    GameRunner g;
    make_game(g, "QORMENU 1\n", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void save_enable 0
    push 1
    sys.void quicksave_failsafe_set 1
    push 1000
    sys.void time_wait 1
    sys.void system_end 0
    ret
)");
    // The script sets the confirmation before its wait of 1000 ms, so it is in force when the
    // quick save is chosen at 500 ms.
    std::string input = input_file(g, "500 menu 40045\n");
    fs::path answers = g.log_path("answers.txt");
    write_file(answers, "no\n");
    RunResult r = g.run({"--headless", "--input", input, "--answers", answers.string(), "--log",
                         g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        read_file(g.log_path()).find("box question クイックセーブします。よろしいですか？ -> no"),
        std::string::npos)
        << read_file(g.log_path());
    // Answering no must also leave no save behind, not just show the box.
    EXPECT_FALSE(fs::exists(g.game() / "savedata" / "tovrel_quick1.sav"));
}

// Equal start and end frequencies give a steady pitch, so peaks taken at different times differ
// only by the volume.
std::vector<int16_t> tone(int32_t ms, double hz) {
    ToneShape shape;
    shape.ms = ms;
    shape.from_hz = shape.to_hz = hz;
    return tone_samples(shape);
}

// Copies the bytes by range, so zero bytes inside the WAV data are kept.
std::string text_of(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

// The loudest sample of the left channel between two clock times.
int peak(const std::string& wav, int from_ms, int to_ms) {
    // Expects a 44-byte header followed by 16-bit stereo at 44100 Hz, four bytes to a frame. The
    // text must be at least 44 bytes long or the subtraction below wraps; the test asserts the
    // size before calling.
    const auto* bytes = reinterpret_cast<const uint8_t*>(wav.data()) + 44;
    size_t frames = (wav.size() - 44) / 4;
    int best = 0;
    // One millisecond is 44.1 frames, so 300 ms is about frame 13230. A window past the end of the
    // capture is cut short, and one wholly beyond it gives 0.
    for (size_t f = size_t(from_ms * 44.1); f < size_t(to_ms * 44.1) && f < frames; ++f) {
        // The low byte comes first. The cast restores the sign: bytes FF FF make 65535, which
        // becomes -1.
        int s = static_cast<int16_t>(bytes[4 * f] | (bytes[4 * f + 1] << 8));
        best = std::max(best, std::abs(s));
    }
    return best;
}

// Music plays; the sound dialog's music slider goes down for a second and
// Cancel gives the music its volume back.
TEST(ConfigDialogs, TheMusicFollowsTheSoundDialogsSliderWhileItIsOpen) {
    GameRunner g;
    make_game(g, "MUSICVOL 1000\n", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "theme"
    sys.void music 1
    push 1000
    sys.void time_wait 1
    sys.void sound_dialog 0
    push 1500
    sys.void time_wait 1
    sys.void system_end 0
    ret
)");
    // The tone lasts 6000 ms, longer than the whole run, so no window can fall into silence after
    // its end.
    g.write("data/theme.wav", text_of(pcm_wav_file(tone(6000, 440), 2, 44100)));
    g.pack("data");
    std::string dialogs = dialogs_file(g, "form VOLUMECONFIG set 1001 100; wait 1000; cancel\n");
    fs::path audio = g.log_path("out.wav");
    RunResult r = g.run({"--headless", "--dialogs", dialogs, "--audio-out", audio.string(), "--log",
                         g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string wav = read_file(audio);
    // The wait after the dialog counts from the pass it began in: the run ends at about 2.5 s.
    ASSERT_GT(wav.size(), 44u + 4 * 44100 * 2.4);
    // The dialog is open from about 1000 to 2000 ms. The windows keep clear of both moments so
    // that no peak mixes two volumes.
    int before = peak(wav, 300, 900), during = peak(wav, 1200, 1900), after = peak(wav, 2100, 2400);
    // Without this floor a silent capture would pass the two comparisons below, since 0 is near 0.
    EXPECT_GT(before, 1000);
    // With a peak of 10000 before, the slider at 100 must give 1000, give or take 200.
    EXPECT_NEAR(during, before / 10, before / 50) << "the slider at 100 of 1000";
    EXPECT_NEAR(after, before, before / 50);
    EXPECT_EQ(read_file(g.settings_file("E2E", "CONFIG")).find("MusicVolume="), std::string::npos)
        << "Cancel stores nothing";
}

} // namespace
} // namespace tovrel::test
