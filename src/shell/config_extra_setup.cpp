// "EXTRASETUP": the game's own options, four groups of radio buttons and two
// boxes, each stored as an index the game's scripts give a meaning to.
#include "shell/config_controls.h"
#include "shell/config_models.h"
#include "shell/runtime_settings.h"

#include <array>
#include <vector>

namespace tovrel {
namespace {

// One radio button. The id only ties steps to the button; what gets stored is the button's place
// in its group's list.
struct Choice {
    int32_t id;
    const char* text;
};

struct RadioGroup {
    Setting setting;
    const char* caption;
    std::vector<Choice> choices; // by index
};

// Built on the first call and shared after that. The order of choices is part of the saved data:
// 1075 is stored as 2 and 1089 as 7, so inserting or moving a choice changes what saved values
// mean. Ids must be unique across the groups and differ from the boxes' ids, because change looks
// them up by id alone.
const std::vector<RadioGroup>& radio_groups() {
    static const std::vector<RadioGroup> kGroups = {
        {Setting::WindowColor,
         "ウインドウ色",
         {{1054, "緑"},
          {1055, "青"},
          {1075, "深青"},
          {1076, "パープル"},
          {1077, "プラム"},
          {1078, "茶"},
          {1079, "深緑"},
          {1089, "灰"}}},
        {Setting::KokkaWait,
         "'」'(閉じ括弧) 直後に文章が続く場合ののキー待ち",
         {{1081, "クリックを待つ"}, {1082, "クリックを待たない"}}},
        {Setting::HSceneNormal,
         "Ｈシーン（♂×♀）の動作",
         {{1083, "通常プレイ"}, {1084, "ダイジェスト・モード"}, {1085, "完全カット"}}},
        {Setting::HSceneYuri,
         "Ｈシーン（♀×♀）の動作",
         {{1086, "通常プレイ"}, {1087, "ダイジェスト・モード"}, {1088, "完全カット"}}},
    };
    return kGroups;
}

constexpr int32_t kMaleCut = 1004, kFemaleCut = 1005;
constexpr size_t kBoxesAfter = 2; // the boxes' group follows the first two radio groups

// Works on copies of the settings: the constructor reads them, change alters the members, and only
// ok writes them back. The constructor, view and ok walk the groups in the same order and slip the
// two boxes in at kBoxesAfter.
class ExtraSetupDialog : public FormDialog {
  public:
    explicit ExtraSetupDialog(Runtime& rt) : rt_(rt) {
        const std::vector<RadioGroup>& groups = radio_groups();
        // Read in the stored order: WindowColor, KokkaWait, the two boxes, the H scenes.
        for (size_t g = 0; g < groups.size(); ++g) {
            if (g == kBoxesAfter) {
                male_cut_ = read_runtime_setting(rt, Setting::HOnseiMale) != 0;
                female_cut_ = read_runtime_setting(rt, Setting::HOnseiFemale) != 0;
            }
            // Kept as read, even if out of range; view then marks no button in that group.
            chosen_[g] = read_runtime_setting(rt, groups[g].setting);
        }
    }

    FormDialogView view() override {
        const std::vector<RadioGroup>& groups = radio_groups();
        FormPage page;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (g == kBoxesAfter) {
                page.controls.push_back(group_control("Ｈシーンの音声カット"));
                page.controls.push_back(check_control(kMaleCut, "♂ボイスをカット", male_cut_));
                page.controls.push_back(check_control(kFemaleCut, "♀ボイスをカット", female_cut_));
            }
            page.controls.push_back(group_control(groups[g].caption));
            for (size_t i = 0; i < groups[g].choices.size(); ++i) {
                const Choice& c = groups[g].choices[i];
                // Group numbers start at 1, so the window colours at g = 0 form group 1.
                page.controls.push_back(
                    radio_control(c.id, int32_t(g + 1), c.text, chosen_[g] == int32_t(i)));
            }
        }
        return {"EXTRASETUP", "拡張設定", {page}, 0, false, true};
    }

    void change(const FormDialogStep& step) override {
        // Steps other than Set carry no choice for this dialog and are ignored.
        if (step.action != FormAction::Set) {
            return;
        }
        if (step.id == kMaleCut) {
            male_cut_ = step.value != 0;
        } else if (step.id == kFemaleCut) {
            female_cut_ = step.value != 0;
        }
        const std::vector<RadioGroup>& groups = radio_groups();
        for (size_t g = 0; g < groups.size(); ++g) {
            for (size_t i = 0; i < groups[g].choices.size(); ++i) {
                // Only a button being turned on counts. A step that turns the old button off has
                // value 0 and is skipped, so the two steps may come in either order.
                if (groups[g].choices[i].id == step.id && step.value != 0) {
                    chosen_[g] = int32_t(i);
                }
            }
        }
    }

    // There are no default values here to go back to, so the choices stay as they are.
    void reset() override {}

    // A group whose stored index chose no button stores its first index
    // unless the player chose one.
    void ok() override {
        const std::vector<RadioGroup>& groups = radio_groups();
        for (size_t g = 0; g < groups.size(); ++g) {
            if (g == kBoxesAfter) {
                write_runtime_setting(rt_, Setting::HOnseiMale, male_cut_ ? 1 : 0);
                write_runtime_setting(rt_, Setting::HOnseiFemale, female_cut_ ? 1 : 0);
            }
            // Window colour has eight choices, so 0 to 7 are stored as they are, while 8 or -1
            // becomes 0. The other groups are checked against their own lengths.
            bool valid = chosen_[g] >= 0 && size_t(chosen_[g]) < groups[g].choices.size();
            write_runtime_setting(rt_, groups[g].setting, valid ? chosen_[g] : 0);
        }
    }

    // Nothing is written before ok, so there is nothing to undo.
    void cancel() override {}

  private:
    Runtime& rt_;
    // One index per entry of radio_groups, in the same order. The loops run to the number of
    // groups without checking this size, so a fifth group needs a larger array.
    std::array<int32_t, 4> chosen_{};
    bool male_cut_ = false, female_cut_ = false;
};

} // namespace

std::unique_ptr<FormDialog> make_extra_setup_dialog(Runtime& rt) {
    return std::make_unique<ExtraSetupDialog>(rt);
}

} // namespace tovrel
