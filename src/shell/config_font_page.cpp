/*
 * Puts the font list, its preview and four switches on one page. The switches are read from the
 * settings store when the page is made and live in ticked_ while it is open, and the font is held
 * by the FontChoice. ok hands over both, the font name first.
 */
#include "shell/config_controls.h"
#include "shell/config_font_choice.h"
#include "shell/config_font_dialogs.h"
#include "shell/runtime_settings.h"

#include <array>

namespace tovrel {
namespace {

constexpr int32_t kNameRow = 10;
constexpr int32_t kSampleRow = 40;

struct FontSwitch {
    int32_t id;
    const char* text;
    Setting setting;
    int32_t reset_to;
};

// The position in this table links a switch to its entry in ticked_. Ids must differ from each
// other and from kFontListId, whose steps never reach the switches.
constexpr std::array<FontSwitch, 4> kSwitches = {{
    {1004, "アンチエイリアス", Setting::FontAnti, 1},
    {1005, "影付き", Setting::FontShadow, 1},
    {1006, "縁取り", Setting::Fuchidori, 1},
    {1008, "太字", Setting::FontBold, 0},
}};

class FontPage final : public FormPageModel {
  public:
    FontPage(Runtime& rt, std::vector<std::string> names)
        : rt_(rt), choice_(rt, std::move(names), kNameRow, kSampleRow) {
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            ticked_[i] = read_runtime_setting(rt, kSwitches[i].setting) != 0;
        }
    }

    FormPage page() override {
        FormPage p;
        p.tab = "フォント";
        choice_.add_controls(p.controls);
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            p.controls.push_back(check_control(kSwitches[i].id, kSwitches[i].text, ticked_[i]));
        }
        return p;
    }
    void change(const FormDialogStep& step) override {
        // The list gets each step first and returns true for its own, even when the choice did not
        // move; the rest go on to the switches if they are Set steps.
        if (choice_.change(step) || step.action != FormAction::Set) {
            return;
        }
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            if (kSwitches[i].id == step.id) {
                ticked_[i] = step.value != 0;
            }
        }
    }
    // Turns 太字 off and the other three on. The chosen font is left alone, and nothing is stored
    // until ok.
    void reset() override {
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            ticked_[i] = kSwitches[i].reset_to != 0;
        }
    }
    void ok() override {
        choice_.take();
        for (size_t i = 0; i < kSwitches.size(); ++i) {
            // Writes plain 1 or 0, so a stored 2, read as ticked, goes back as 1.
            write_runtime_setting(rt_, kSwitches[i].setting, ticked_[i] ? 1 : 0);
        }
    }
    // The steps changed only this page's own state, so dropping the page is enough.
    void cancel() override {}

  private:
    Runtime& rt_;
    FontChoice choice_;
    std::array<bool, kSwitches.size()> ticked_{};
};

} // namespace

std::unique_ptr<FormPageModel> make_font_page(Runtime& rt, std::vector<std::string> names) {
    return std::make_unique<FontPage>(rt, std::move(names));
}

std::unique_ptr<FormPageModel> make_font_page(Runtime& rt) {
    return make_font_page(rt, selectable_font_names(rt));
}

} // namespace tovrel
