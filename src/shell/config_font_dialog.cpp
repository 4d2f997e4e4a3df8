/*
 * Presents a FontChoice as a dialog of its own, with one page and no reset. Steps go straight to
 * the FontChoice, which holds the state, and the user's font changes only when ok calls take.
 */
#include "shell/config_font_choice.h"
#include "shell/config_font_dialogs.h"

namespace tovrel {
namespace {

constexpr int32_t kNameRow = 60;
constexpr int32_t kSampleRow = 90;

class FontDialog final : public FormDialog {
  public:
    FontDialog(Runtime& rt, std::vector<std::string> names)
        : choice_(rt, std::move(names), kNameRow, kSampleRow) {}

    FormDialogView view() override {
        FormDialogView v;
        v.name = "SELFONT";
        v.caption = "フォント選択";
        v.reset = false;
        // The page must exist first, since add_controls appends to its list.
        v.pages.emplace_back();
        choice_.add_controls(v.pages[0].controls);
        return v;
    }
    // The result is dropped because no other control here could want the step.
    void change(const FormDialogStep& step) override { choice_.change(step); }
    void reset() override {}
    void ok() override { choice_.take(); }
    void cancel() override {}

  private:
    FontChoice choice_;
};

} // namespace

std::unique_ptr<FormDialog> make_font_dialog(Runtime& rt, std::vector<std::string> names) {
    return std::make_unique<FontDialog>(rt, std::move(names));
}

// Builds the name list anew on each call, so it follows the pitch setting of that moment.
std::unique_ptr<FormDialog> make_font_dialog(Runtime& rt) {
    return make_font_dialog(rt, selectable_font_names(rt));
}

} // namespace tovrel
