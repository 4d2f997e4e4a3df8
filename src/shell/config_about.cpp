// "ABOUTDIALOG" and "ABOUTDIALOG_DEBUG": the game's name, build and copyright
// (or, with Ctrl held as it opens, the engine's own and its counts), the
// game's link, and in debug mode the debug switches.
#include "base/cp932.h"
#include "base/sjis.h"
#include "graphics/picture_cache.h"
#include "graphics/pictures.h"
#include "shell/config_controls.h"
#include "shell/config_link.h"
#include "shell/config_models.h"
#include "shell/runtime_settings.h"
#include "vm/watch_list.h"

#include <array>
#include <cstdio>

namespace tovrel {
namespace {

constexpr int32_t kVkControl = 0x11;
// Control ids that come back as step.id in change(), so each must differ from the switch ids in
// kSwitches.
constexpr int32_t kText = 1007, kLink = 1012;
constexpr int32_t kWatchEdit = 1011, kEditorEdit = 1010;
// WatchList and Editor hold 259 bytes and the terminator.
constexpr size_t kDebugTextBytes = 259;

// Uses the enum value as an index, so kEnvTextKeys has to keep the order of EnvText. The fallback
// is read directly, which passes over the game's own text.
std::string_view default_text(EnvText key) {
    return kEnvTextKeys[static_cast<size_t>(key)].fallback_utf8;
}

// Takes a snapshot of the counts; the cache figures stay 0 while there is no picture cache.
std::string engine_counts(Runtime& rt) {
    const Graphics& g = rt.graphics;
    uint64_t budget = 0, used = 0;
    if (g.pictures) {
        budget = g.pictures->cache.budget;
        used = g.pictures->cache.total;
    }
    char line[160];
    // The budget is shown in units of 1048576 bytes and the use as a whole percentage: 67108864
    // with 16777216 used prints CACHE(64M/25%). A zero budget prints 0% instead of dividing by it.
    // snprintf cuts the text at 159 characters.
    std::snprintf(line, sizeof line, "SPR(%d) PAGE(%d) EXTPAGE(%d) CACHE(%dM/%d%%) Thread(%d)",
                  int(g.scene.sprites.size()), int(g.pages.table.size()), int(g.scene.grids.size()),
                  int(budget >> 20), budget ? int(used * 100 / budget) : 0,
                  int(rt.vm.threads.size()));
    return line;
}

// Called once, from the constructor, so the choice of text and the counts stay fixed while the box
// is open. The game's strings pass through view_text, while the fallbacks are UTF-8 already.
std::string about_text(Runtime& rt) {
    if (rt.platform.key_down_now(kVkControl)) {
        return "\n" + std::string(default_text(EnvText::APPNAME)) + "\n" +
               std::string(default_text(EnvText::VERSION)) + "\n\n" +
               std::string(default_text(EnvText::COPYRIGHT)) + "\n" + engine_counts(rt);
    }
    return "\n" + view_text(env_string(rt.env, EnvText::APPNAME)) + "\n" +
           view_text(env_string(rt.env, EnvText::VERSION)) + "\n\n" +
           view_text(env_string(rt.env, EnvText::COPYRIGHT));
}

// One debug switch: its box, its setting and where it lives in memory.
struct DebugSwitch {
    int32_t id;
    const char* text;
    Setting setting;
    // A pointer to the member, so that one loop can load or store the switches.
    bool DebugSettings::*field;
    // Puts the box beside the one before it: 1013 stands next to 1004.
    bool same_line;
};

// In the order the box shows them.
constexpr std::array<DebugSwitch, 6> kSwitches = {{
    {1004, "音声抜けをDialogBoxにて表示", Setting::ReprotNoVoice, &DebugSettings::report_no_voice,
     false},
    {1013, "ログに記録", Setting::LogNoVoice, &DebugSettings::log_no_voice, true},
    {1005, "画像抜けをDialogBoxにて表示", Setting::ReprotNoPic, &DebugSettings::report_no_pic,
     false},
    {1014, "ログに記録", Setting::LogNoPic, &DebugSettings::log_no_pic, true},
    {1008, "音声再生の倍速化(16bit/Monoのみ)", Setting::FastVoicePlay,
     &DebugSettings::fast_voice_play, false},
    {1006, "エラー行を自動で開く", Setting::AutoOpenErrorLine, &DebugSettings::auto_open_error_line,
     false},
}};

// The order they are written in, as indexes of kSwitches.
constexpr std::array<size_t, 6> kWriteOrder = {0, 2, 5, 4, 1, 3};

// Works on copies of the debug settings: the constructor fills them, view() shows them, change()
// edits them, and only ok() writes them back. The plain box shares the class with debug_ false and
// has just the text and the link.
class AboutDialog : public FormDialog {
  public:
    AboutDialog(Runtime& rt, bool debug) : rt_(rt), debug_(debug), text_(about_text(rt)) {
        const DebugSettings& d = rt.vm.debug.settings;
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            on_[i] = d.*kSwitches[i].field;
        }
        watch_list_ = d.watch_list;
        editor_ = d.editor;
    }

    // Builds the page afresh from the working copies, so an edit made by change() shows in the
    // next view.
    FormDialogView view() override {
        FormPage page;
        page.controls.push_back(text_control(kText, text_));
        page.controls.push_back(link_control(kLink, view_text(env_string(rt_.env, EnvText::URL))));
        if (debug_) {
            for (size_t i = 0; i < kSwitches.size(); ++i) {
                FormControl box = check_control(kSwitches[i].id, kSwitches[i].text, on_[i]);
                box.same_line = kSwitches[i].same_line;
                page.controls.push_back(box);
            }
            page.controls.push_back(edit_control(kWatchEdit, "", view_text(watch_list_)));
            page.controls.push_back(edit_control(kEditorEdit, "エディタ設定", view_text(editor_)));
        }
        return {debug_ ? "ABOUTDIALOG_DEBUG" : "ABOUTDIALOG",
                "バージョン情報",
                {page},
                0,
                false,
                debug_};
    }

    void change(const FormDialogStep& step) override {
        // Handled before the debug check because the link is in both boxes.
        if (step.action == FormAction::Link && step.id == kLink) {
            open_dialog_link(rt_, env_string(rt_.env, EnvText::URL));
            return;
        }
        if (!debug_) {
            return;
        }
        if (step.action == FormAction::Edit) {
            // Converted before cutting, since the limit counts CP932 bytes: 130 two-byte
            // characters make 260 and exceed 259.
            std::string text(sjis::cut_to_bytes(to_cp932_or_raw(step.text), kDebugTextBytes));
            if (step.id == kWatchEdit) {
                watch_list_ = text;
            } else if (step.id == kEditorEdit) {
                editor_ = text;
            }
            return;
        }
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            if (step.action == FormAction::Set && step.id == kSwitches[i].id) {
                on_[i] = step.value != 0;
            }
        }
    }

    // The working copies keep their edits.
    void reset() override {}

    // Updates the settings in memory first, so they apply at once, then stores them; the plain box
    // has nothing to save.
    void ok() override {
        if (!debug_) {
            return;
        }
        DebugSettings& d = rt_.vm.debug.settings;
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            d.*kSwitches[i].field = on_[i];
        }
        d.watch_list = watch_list_;
        d.editor = editor_;
        // Follows ascending control ids: indexes 0, 2, 5, 4, 1, 3 are boxes 1004, 1005, 1006,
        // 1008, 1013, 1014. An index left out of kWriteOrder would change in memory but not be
        // stored.
        for (size_t i : kWriteOrder) {
            write_runtime_setting(rt_, kSwitches[i].setting, on_[i] ? 1 : 0);
        }
        write_runtime_setting(rt_, TextSetting::WatchList, watch_list_);
        write_runtime_setting(rt_, TextSetting::Editor, editor_);
        // Comes last because the new watch list must already be in the Vm's settings.
        refresh_watch(rt_.vm);
    }

    // Nothing to undo, as edits stay in the working copies until ok().
    void cancel() override {}

  private:
    Runtime& rt_;
    bool debug_;
    std::string text_;
    // Runs parallel to kSwitches: on_[i] is the box of entry i.
    std::array<bool, kSwitches.size()> on_{};
    std::string watch_list_, editor_;
};

} // namespace

std::unique_ptr<FormDialog> make_about_dialog(Runtime& rt) {
    return std::make_unique<AboutDialog>(rt, false);
}

std::unique_ptr<FormDialog> make_debug_about_dialog(Runtime& rt) {
    return std::make_unique<AboutDialog>(rt, true);
}

} // namespace tovrel
