// The settings dialogs' rules without a display: what each shows from the
// player's settings and the env file, and what a step, 初期化, OK and Cancel do.
#include "base/text_format.h"
#include "graphics/picture_pages.h"
#include "graphics/pictures.h"
#include "platform/headless/headless_platform.h"
#include "shell/config_dialogs.h"
#include "shell/config_models.h"
#include "shell/runtime_settings.h"
#include "shell/user_settings_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// Stands for "not there", both for a setting missing from the store and for a control missing from
// a page. It must differ from the values the tests store, above all from 0, which is a real
// setting.
constexpr int32_t kAbsent = -12345;

FormDialogStep set(int32_t id, int32_t value) {
    return {FormAction::Set, id, value, {}};
}

// A tab step names no control: the id stays 0 and the page index travels in the value.
FormDialogStep tab(int32_t page) {
    return {FormAction::Tab, 0, page, {}};
}

// The result points into the page, so callers keep the page or its view in a local for as long as
// they use it. Null means the page has no such control.
const FormControl* find(const FormPage& page, int32_t id) {
    for (const FormControl& c : page.controls) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

// Runs the dialog models on a real runtime with a headless platform and a temporary store. The
// tests compare three places: what a dialog shows, what the running settings hold and what the
// store holds, since a preview, OK and Cancel each reach different ones.
class ConfigTest : public ::testing::Test {
  protected:
    // The env lines are UTF-8 here and Shift-JIS for the runtime.
    void start(const std::string& env) {
        // The env comes first, because opening the store and loading the settings both depend on
        // it. A test may call this again to go on with another env.
        rt.env = parse_env(sjis_text(env));
        rt.settings = open_settings_store(rt.env, config.path());
        rt.shell.run_mode = kRunModeProduct;
        load_user_settings(rt);
    }
    int32_t stored(std::string_view name) { return reg_read_int(rt.settings, name, kAbsent); }
    void store(std::string_view name, int32_t value) { reg_write_int(rt.settings, name, value); }
    // Looks only at the page being shown. Ids repeat between pages: in the tabbed dialog 1001 is
    // the effect speed on page 0 and the music volume on page 1.
    int32_t shown(FormDialog& d, int32_t id) {
        FormDialogView v = d.view();
        const FormControl* c = find(v.pages[size_t(v.page)], id);
        return c ? c->value : kAbsent;
    }
    int32_t shown(FormPageModel& p, int32_t id) {
        FormPage page = p.page();
        const FormControl* c = find(page, id);
        return c ? c->value : kAbsent;
    }

    TempDir config;
    HeadlessPlatform platform{nullptr};
    // Declared last because it takes the platform, and so destroyed first, while the platform and
    // the settings directory still exist.
    Runtime rt{platform};
};

TEST_F(ConfigTest, StartUpReadsTheStoredSettingsWithTheEnvDefaults) {
    TempDir other;
    {
        // Both stores use the same directory and the same REG_GLOBAL line, and this one is
        // flushed, so start() below finds its values.
        EnvSettings env = parse_env("REG_GLOBAL T\n");
        SettingsStore s = open_settings_store(env, config.path());
        reg_write_int(s, "MojiSpeed", 300);
        reg_write_int(s, "VoiceSetupLvl29", 0);
        reg_write_int(s, "FastModeFlg_AR", 1);
        settings_flush(s);
    }
    start("REG_GLOBAL T\nEFFECTSPEED 700\nMUSICVOL 400\nISTALKMALE 0\n");
    const UserSettings& u = rt.shell.user;
    // A stored value wins over the env, and the env over the built-in default: speed 300 is
    // stored, 700 and 400 come from the env, and 650 has neither behind it.
    EXPECT_EQ(u.effect_speed, 700);
    EXPECT_EQ(u.moji_speed, 300);
    EXPECT_EQ(u.music_volume, 400);
    EXPECT_EQ(u.sound_volume, 650);
    EXPECT_EQ(u.talk_male, 0);
    EXPECT_EQ(u.voice_musicdown_vol, 500);
    EXPECT_EQ(u.voice_levels[0], 1000);
    EXPECT_EQ(u.voice_levels[29], 0);
    // This flag is loaded into the interpreter's scheduler, not into the user settings like the
    // others.
    EXPECT_EQ(rt.vm.sched.skip.fast_mode_ar, 1);
}

TEST_F(ConfigTest, TheSystemPageScalesTheSpeedsToTheEnvDefault) {
    struct Case {
        const char* env;
        int32_t value, position, moved, stored;
        int32_t reset; // the position of 初期化
    };
    // The slider shows value * 1000 / default, held to at most 5000, and OK turns it back with
    // position * default / 1000. With default 500, 750 is shown as 1500, and moving to 2000 stores
    // 1000. With default 2000, 20000 would be 10000, is shown as 5000 and so comes back as 10000.
    // Reset goes to 1000, the default itself.
    const Case cases[] = {
        {"EFFECTSPEED 500\n", 750, 1500, 2000, 1000, 1000},
        {"", 1200, 1200, 300, 300, 1000},
        {"EFFECTSPEED 2000\n", 20000, 5000, 5000, 10000, 1000},
        // A default of 0 cannot scale: the speeds are shown as they are.
        {"EFFECTSPEED 0\n", 300, 300, 700, 700, 0},
    };
    for (const Case& c : cases) {
        start(c.env);
        // Set before the page is made, since the page takes its positions from the settings at
        // that point.
        rt.shell.user.effect_speed = c.value;
        std::unique_ptr<FormPageModel> page = make_speed_page(rt);
        EXPECT_EQ(shown(*page, 1001), c.position) << c.env;
        page->change(set(1001, c.moved));
        page->ok();
        EXPECT_EQ(rt.shell.user.effect_speed, c.stored) << c.env;
        page->reset();
        EXPECT_EQ(shown(*page, 1001), c.reset) << c.env;
    }
}

TEST_F(ConfigTest, TheSystemPageConfirmationBoxesFollowQuickloadFailsafe) {
    start("");
    std::unique_ptr<FormPageModel> page = make_speed_page(rt);
    EXPECT_EQ(shown(*page, 1006), kAbsent) << "QUICKLOAD_FAILSAFE 2 removes the boxes";
    EXPECT_EQ(shown(*page, 1008), kAbsent);
    EXPECT_EQ(shown(*page, 1004), kAbsent) << "CTRLKEYDEF 0 removes the Ctrl box";
    // A step for a control the page does not have is ignored, and OK leaves its setting unwritten
    // instead of storing a default.
    page->change(set(1006, 1));
    page->ok();
    EXPECT_EQ(stored("QuickloadFailsafe"), kAbsent);
    EXPECT_EQ(stored("QuicksaveFailsafe"), kAbsent);
    EXPECT_EQ(stored("KEEPFASTSKIP"), 0);

    start("QUICKLOAD_FAILSAFE 1\nCTRLKEYDEF 1\n");
    page = make_speed_page(rt);
    EXPECT_EQ(shown(*page, 1006), 1);
    EXPECT_EQ(shown(*page, 1008), 0);
    // The Ctrl box is present but off, though CTRLKEYDEF is 1. The reset further down is what
    // ticks it.
    EXPECT_EQ(shown(*page, 1004), 0);
    page->change(set(1006, 0));
    page->change(set(1008, 1));
    page->change(set(1005, 1));
    page->ok();
    EXPECT_EQ(stored("QuickloadFailsafe"), 0);
    EXPECT_EQ(stored("QuicksaveFailsafe"), 1);
    EXPECT_EQ(stored("KEEPFASTSKIP"), 1);
    EXPECT_EQ(rt.vm.sched.skip.fast_mode_ar, 0);
    // Reset changes only what the page shows. Here it undoes both confirmation boxes, which OK has
    // just stored the other way round.
    page->reset();
    EXPECT_EQ(shown(*page, 1006), 1) << "the env defaults";
    EXPECT_EQ(shown(*page, 1008), 0);
    EXPECT_EQ(shown(*page, 1004), 1) << "CTRLKEYDEF 1";
}

TEST_F(ConfigTest, TheSpeedDialogStoresItsSlidersAndTheCtrlBox) {
    start("CTRLKEYDEF 1\nAUTOSPEED 800\n");
    std::unique_ptr<FormDialog> d = make_speed_dialog(rt);
    EXPECT_EQ(shown(*d, 1003), 800);
    d->change(set(1001, 9000));
    d->change(set(1004, 1));
    EXPECT_EQ(shown(*d, 1001), 5000) << "a trackbar keeps to its range";
    d->ok();
    EXPECT_EQ(stored("EffectSpeed"), 5000);
    EXPECT_EQ(stored("AutoSpeed"), 800);
    // OK switches the running interpreter at once, but does not write the flag to the store.
    EXPECT_EQ(rt.vm.sched.skip.fast_mode_ar, 1);
    EXPECT_EQ(stored("FastModeFlg_AR"), kAbsent) << "the interpreter's hook stores it";

    d = make_speed_dialog(rt);
    d->change(set(1002, 10));
    // Reset goes back to the env's defaults, so the auto speed returns to 800 and the text speed,
    // which the env does not name, to 1000. Cancel then drops both the move to 10 and the reset.
    d->reset();
    EXPECT_EQ(shown(*d, 1002), 1000);
    EXPECT_EQ(shown(*d, 1003), 800);
    d->cancel();
    EXPECT_EQ(rt.shell.user.moji_speed, 1000);
}

TEST_F(ConfigTest, TheSoundDialogLabelsFollowAltgenderAndGenderfree) {
    struct Case {
        const char* env;
        const char* male; // nullptr: no box 1004
        const char* female;
    };
    // An ALTGENDER text becomes the label of box 1004, and box 1005 then drops the word for women.
    // GENDERFREE removes box 1004 unless ALTGENDER gives it a label.
    const Case cases[] = {
        {"", "男性の音声をＯＦＦ", "女性の音声をＯＦＦ"},
        {"ALTGENDER 主人公の音声をＯＦＦ\n", "主人公の音声をＯＦＦ", "音声をＯＦＦ"},
        {"ALTGENDER 主人公\nGENDERFREE 1\n", "主人公", "音声をＯＦＦ"},
        {"GENDERFREE 1\n", nullptr, "音声をＯＦＦ"},
    };
    for (const Case& c : cases) {
        start(c.env);
        std::unique_ptr<FormDialog> d = make_volume_dialog(rt);
        // The page is copied out of the view, because the find results below point into it.
        FormPage page = d->view().pages[0];
        const FormControl* male = find(page, 1004);
        ASSERT_EQ(male != nullptr, c.male != nullptr) << c.env;
        if (male) {
            EXPECT_EQ(male->text, c.male);
        }
        ASSERT_NE(find(page, 1005), nullptr);
        EXPECT_EQ(find(page, 1005)->text, c.female) << c.env;
    }
    // With GENDERFREE the one box edits TalkFemale, and TalkMale stays.
    std::unique_ptr<FormDialog> d = make_volume_dialog(rt);
    // The last row's env, GENDERFREE 1, is still in force. These boxes say "off", so ticking 1005
    // stores 0, and the step for the missing 1004 has no effect.
    d->change(set(1005, 1));
    d->change(set(1004, 1));
    d->ok();
    EXPECT_EQ(rt.shell.user.talk_female, 0);
    EXPECT_EQ(rt.shell.user.talk_male, 1);
    EXPECT_EQ(stored("TalkFemale"), 0);
    EXPECT_EQ(stored("TalkMale"), 1);
}

TEST_F(ConfigTest, TheMusicFollowsItsSliderAndCancelPutsItBack) {
    start("MUSICVOL 400\n");
    store("MusicVolume", 800);
    // start() has already loaded the settings without the 800, so they are loaded again after it
    // is stored.
    load_user_settings(rt);
    std::unique_ptr<FormDialog> d = make_volume_dialog(rt);
    d->change(set(1001, 120));
    EXPECT_EQ(rt.shell.user.music_volume, 120) << "heard while the dialog is open";
    d->reset();
    EXPECT_EQ(rt.shell.user.music_volume, 400) << "初期化 previews the default";
    d->cancel();
    // Cancel returns to the 800 the dialog opened with, not to the 400 that reset had put in its
    // place.
    EXPECT_EQ(rt.shell.user.music_volume, 800);
    EXPECT_EQ(stored("MusicVolume"), 800);

    d = make_volume_dialog(rt);
    d->change(set(1001, 300));
    d->change(set(1003, 50));
    // Another "off" box: ticked, it stores PlayMusic as 0.
    d->change(set(1006, 1));
    d->ok();
    EXPECT_EQ(stored("MusicVolume"), 300);
    EXPECT_EQ(stored("SoundVolume"), 50);
    EXPECT_EQ(stored("PlayMusic"), 0);
    EXPECT_EQ(rt.shell.user.play_music, 0);
}

TEST_F(ConfigTest, TheTabbedDialogOpensOnTheLastPageAndCancelStoresOnlyTheTab) {
    start("");
    // The page to open on is read as the dialog is made, so it has to be stored before that.
    store("CONFIG_LASTPAGE", 1);
    std::unique_ptr<FormDialog> d = make_config_all_dialog(rt);
    FormDialogView v = d->view();
    ASSERT_EQ(v.pages.size(), 4u);
    EXPECT_EQ(v.pages[0].tab, "システム");
    EXPECT_EQ(v.pages[1].tab, "サウンド");
    EXPECT_EQ(v.pages[2].tab, "スクリーン");
    EXPECT_EQ(v.pages[3].tab, "フォント");
    EXPECT_EQ(v.page, 1);
    d->change(set(1001, 100));
    d->change(tab(0));
    d->change(set(1001, 3000));
    d->cancel();
    EXPECT_EQ(stored("CONFIG_LASTPAGE"), 0);
    // These names must be absent, not merely at their defaults: Cancel writes none of them, while
    // the tab index is written either way.
    for (const char* name : {"MusicVolume", "EffectSpeed", "VoiceContinue", "KEEPFASTSKIP",
                             "SaveScreenpos", "FontAnti"}) {
        EXPECT_EQ(stored(name), kAbsent) << name;
    }
    EXPECT_EQ(rt.shell.user.music_volume, 650) << "the preview is put back";

    // The four pages are 0 to 3, so 7 falls back to the first.
    store("CONFIG_LASTPAGE", 7);
    EXPECT_EQ(make_config_all_dialog(rt)->view().page, 0) << "no such page";
}

TEST_F(ConfigTest, TheTabbedDialogResetsTheShownPageAndWritesEverythingAfterOk) {
    start("EFFECTSPEED 500\n");
    std::unique_ptr<FormDialog> d = make_config_all_dialog(rt);
    d->change(set(1001, 2000)); // the system page's effect speed
    d->change(tab(1));
    d->change(set(1001, 100)); // the sound page's music
    d->change(set(1015, 0));   // voices go on after the text
    d->change(set(1014, 1));
    d->change(set(1062, 250));
    // Only the sound page goes back to its defaults. The effect speed moved on the system page
    // keeps its 2000 and is stored as 2000 * 500 / 1000 = 1000.
    d->reset();
    EXPECT_EQ(shown(*d, 1001), 650) << "初期化 resets the sound page";
    // The value runs against the setting: 0 here is stored as VoiceContinue 1.
    EXPECT_EQ(shown(*d, 1015), 0) << "VoiceContinue on";
    EXPECT_EQ(shown(*d, 1062), 500);
    d->change(set(1016, 1));
    d->ok();
    EXPECT_EQ(stored("CONFIG_LASTPAGE"), 1);
    EXPECT_EQ(stored("EffectSpeed"), 1000) << "position 2000 of the default 500";
    EXPECT_EQ(stored("MusicVolume"), 650);
    EXPECT_EQ(stored("VoiceContinue"), 1);
    EXPECT_EQ(stored("VoiceMusicdown"), 1);
    EXPECT_EQ(stored("VoiceMusicdownVol"), 500);
    // OK writes the hidden system page too, including values no step has touched.
    EXPECT_EQ(stored("KEEPFASTSKIP"), 0);
    EXPECT_EQ(rt.shell.user.voice_musicdown, 1);
}

TEST_F(ConfigTest, TheVoiceDialogShowsTheLabelledVoicesAndStoresTheirLevels) {
    start("");
    UserSettings& u = rt.shell.user;
    u.voice_labels[0] = sjis_text("あかね");
    u.voice_labels[1] = sjis_text("みどり");
    u.voice_labels[2] = sjis_text("あおい");
    u.voice_captions[1] = sjis_text("サブキャラ");
    u.voice_levels[1] = 0;
    // Voice 20 has no label, so no box. Its odd level shows whether OK touches voices the player
    // could not see.
    u.voice_levels[20] = 0;
    std::unique_ptr<FormDialog> d = make_voice_setup_dialog(rt);
    FormPage page = d->view().pages[0];
    int boxes = 0;
    for (const FormControl& c : page.controls) {
        // Box 1039 turns the female voices off as a whole and is not counted as a voice.
        boxes += c.kind == FormControlKind::Check && c.id != 1039;
    }
    EXPECT_EQ(boxes, 3) << "27 voices without a label have no box";
    ASSERT_NE(find(page, 1005), nullptr);
    // Voice n has box 1004 + n, so 1005 is voice 1. A ticked box means off, that is level 0, and
    // the caption of row n is 1049 + n.
    EXPECT_EQ(find(page, 1005)->text, "みどり");
    EXPECT_EQ(find(page, 1005)->value, 1) << "voice 1 is off";
    EXPECT_TRUE(find(page, 1005)->same_line);
    EXPECT_EQ(find(page, 1006)->value, 0);
    ASSERT_NE(find(page, 1050), nullptr);
    EXPECT_EQ(find(page, 1050)->text, "サブキャラ");
    EXPECT_EQ(find(page, 1049), nullptr) << "row 0 has no caption";
    EXPECT_EQ(find(page, 1039)->value, 0);

    d->change(set(1005, 0));
    d->change(set(1006, 1));
    d->change(set(1039, 1));
    d->ok();
    // A voice switched back on gets the full 1000, and one switched off gets 0.
    EXPECT_EQ(u.voice_levels[1], 1000);
    EXPECT_EQ(u.voice_levels[2], 0);
    EXPECT_EQ(u.voice_levels[20], 0) << "a voice without a box keeps its level";
    EXPECT_EQ(u.talk_female, 0);
    // The one box is stored under two names, and both must be kept in step.
    EXPECT_EQ(stored("IsTalkFemale"), 0);
    EXPECT_EQ(stored("TalkFemale"), 0);
    EXPECT_EQ(stored("VoiceSetupLvl2"), 0);
    EXPECT_EQ(stored("VoiceSetupLvl1"), 1000);
    EXPECT_EQ(shown(*make_voice_setup_dialog(rt), 1039), 1);
}

TEST_F(ConfigTest, AStoredRadioIndexOutsideItsGroupChoosesNoButton) {
    start("");
    // Written straight into the store, because no button of the dialog could choose 9.
    store("WindowColor", 9);
    store("KokkaWait", 1);
    store("HOnseiFemale", 1);
    std::unique_ptr<FormDialog> d = make_extra_setup_dialog(rt);
    FormPage page = d->view().pages[0];
    for (const FormControl& c : page.controls) {
        if (c.kind == FormControlKind::Radio && c.group == 1) {
            EXPECT_EQ(c.value, 0) << c.id;
        }
    }
    EXPECT_EQ(find(page, 1082)->value, 1);
    EXPECT_EQ(find(page, 1083)->value, 1);
    EXPECT_EQ(find(page, 1005)->value, 1);
    d->ok();
    // With no button chosen OK still writes the setting, so opening the dialog and confirming it
    // turns 9 into 0.
    EXPECT_EQ(stored("WindowColor"), 0) << "the group's first index";
    EXPECT_EQ(stored("KokkaWait"), 1);

    // The 9 is put back, since the OK above replaced it, to show that choosing a button works from
    // an invalid value too.
    store("WindowColor", 9);
    d = make_extra_setup_dialog(rt);
    d->change(set(1089, 1));
    d->change(set(1088, 1));
    d->change(set(1004, 1));
    d->ok();
    EXPECT_EQ(stored("WindowColor"), 7);
    EXPECT_EQ(stored("HSceneYuri"), 2);
    EXPECT_EQ(stored("HSceneNormal"), 0);
    EXPECT_EQ(stored("HOnseiMale"), 1);
}

TEST_F(ConfigTest, CtrlHeldAsTheAboutBoxOpensShowsTheEngineCounts) {
    start("APPNAME 森の物語\nVERSION 1.02\nCOPYRIGHT (C)|森工房\nURL example.com/forest\n");
    EXPECT_EQ(make_about_dialog(rt)->view().pages[0].controls[0].text,
              "\n森の物語\n1.02\n\n(C) 森工房");
    // These two pages are the PAGE(2) in the text below.
    create_page(rt.graphics.pages, rt.boxes, 4, 4, false, false, true);
    create_page(rt.graphics.pages, rt.boxes, 4, 4, true, false, true);
    set_picture_cache_budget(attach_pictures(rt.graphics, rt.storage).cache, uint64_t{64} << 20);
    // An empty result means the script was accepted. Key 17 is Ctrl, and the key counts as held
    // once its event has been polled, so the poll must come before the dialog is made.
    ASSERT_EQ(platform.load_input_script("0 key 17 down\n"), "");
    PlatformEvent e;
    ASSERT_TRUE(platform.poll_event(e));
    std::unique_ptr<FormDialog> d = make_about_dialog(rt);
    FormDialogView v = d->view();
    EXPECT_EQ(v.pages[0].controls[0].text,
              "\nＴＯＶＲＥＬ　スクリプトエンジン\nBuild Mon Sep 29 09:27:23 2008\n\nCopyright (C) "
              "the tovrel developers\nSPR(0) PAGE(2) EXTPAGE(0) CACHE(32M/0%) Thread(" +
                  std::to_string(rt.vm.threads.size()) + ")");
    EXPECT_EQ(find(v.pages[0], 1012)->text, "example.com/forest");
    EXPECT_FALSE(v.cancel);
    d->change({FormAction::Link, 1012, 0, {}});
    ASSERT_EQ(platform.urls().size(), 1u);
    EXPECT_EQ(platform.urls()[0], "http://example.com/forest");
}

TEST_F(ConfigTest, TheDebugAboutBoxStoresItsSwitchesAndTexts) {
    start("");
    rt.shell.run_mode = kRunModeDebug;
    std::unique_ptr<FormDialog> d = make_debug_about_dialog(rt);
    FormPage page = d->view().pages[0];
    EXPECT_EQ(find(page, 1013)->value, 1) << "LogNoVoice";
    EXPECT_EQ(find(page, 1004)->value, 0);
    // Unlike the sound dialog's boxes these are not reversed: ticked is 1 and turns the switch on.
    d->change(set(1004, 1));
    d->change(set(1014, 0));
    d->change(set(1006, 0));
    // Edit steps carry their text in the last field, and the value stays 0.
    d->change({FormAction::Edit, 1011, 0, "#score @name"});
    d->change({FormAction::Edit, 1010, 0, "vi +%line% %fn%"});
    d->ok();
    // OK has to reach both the running debugger settings and the store, so both are checked.
    const DebugSettings& s = rt.vm.debug.settings;
    EXPECT_TRUE(s.report_no_voice);
    EXPECT_FALSE(s.log_no_pic);
    EXPECT_FALSE(s.auto_open_error_line);
    EXPECT_EQ(s.watch_list, "#score @name");
    EXPECT_EQ(s.editor, "vi +%line% %fn%");
    EXPECT_EQ(stored("ReprotNoVoice"), 1);
    EXPECT_EQ(stored("LogNoPic"), 0);
    EXPECT_EQ(stored("LogNoVoice"), 1);
    EXPECT_EQ(read_setting(rt.settings, TextSetting::WatchList), "#score @name");
}

TEST_F(ConfigTest, TheSupportBoxBreaksLinesAtTheMarkAndOpensOnlyWebAddresses) {
    struct Case {
        const char* support_str; // Shift-JIS bytes
        const char* shown;
    };
    // The mark is the byte pair 81 A5. Text has to be walked by whole Shift-JIS characters, as the
    // same two bytes can also be the end of one character and the start of the next.
    const Case cases[] = {
        {"mail\x81\xA5web", "mail\nweb"},
        // 82 81 ("ａ") is one character and A5 ("･") another: no mark.
        {"\x82\x81\xA5", "ａ･"},
    };
    for (const Case& c : cases) {
        start("");
        // The env is parsed directly, because start() would convert from UTF-8 and these bytes are
        // Shift-JIS already.
        rt.env = parse_env(std::string("SUPPORTURL javascript:alert(1)\nSUPPORTSTR ") +
                           c.support_str + "\n");
        std::unique_ptr<FormDialog> d = make_support_dialog(rt);
        FormPage page = d->view().pages[0];
        EXPECT_EQ(find(page, 1060)->text, c.shown);
        d->change({FormAction::Link, 1012, 0, {}});
    }
    EXPECT_TRUE(platform.urls().empty()) << "not an address url_open opens";
}

TEST_F(ConfigTest, AMissingDialogDoesNothing) {
    start("");
    // False covers two cases: a name that is no dialog, and a real dialog that was not confirmed.
    // The headless platform cancels when it has no input script, so the second call writes
    // nothing.
    EXPECT_FALSE(open_config_dialog(rt, "NOSUCHDIALOG"));
    EXPECT_FALSE(open_config_dialog(rt, "SPEEDCONFIG")) << "cancelled without a script";
    EXPECT_EQ(stored("EffectSpeed"), kAbsent);
}

} // namespace
} // namespace tovrel::test
