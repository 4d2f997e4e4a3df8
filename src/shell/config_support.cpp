// "USERSUPPORT": where the player finds support, from the game's env file.
#include "base/sjis.h"
#include "shell/config_controls.h"
#include "shell/config_link.h"
#include "shell/config_models.h"

namespace tovrel {
namespace {

constexpr int32_t kLink = 1012, kText = 1060;
// "▼" in Shift-JIS: a line break of SUPPORTSTR.
constexpr std::string_view kBreakMark = "\x81\xA5";

// Goes by whole characters, since a plain byte search could find the mark across two others: in
// the bytes 83 81 A5 the 81 is the second half of a character.
std::string with_line_breaks(std::string_view sjis) {
    std::string out;
    for (size_t i = 0; i < sjis.size();) {
        size_t len = sjis::char_length(sjis, i);
        std::string_view ch = sjis.substr(i, len);
        out += ch == kBreakMark ? std::string_view("\n") : ch;
        // The length must be at least 1, or the loop would not move on.
        i += len;
    }
    return out;
}

class SupportDialog : public FormDialog {
  public:
    explicit SupportDialog(Runtime& rt) : rt_(rt) {}

    FormDialogView view() override {
        FormPage page;
        // The line breaks go in before view_text, because the mark is compared as Shift-JIS bytes.
        page.controls = {
            text_control(0, "より新しいサポート情報は\n下記のホームページにてご確認ください。"),
            link_control(kLink, view_text(env_string(rt_.env, EnvText::SUPPORTURL))),
            text_control(kText,
                         view_text(with_line_breaks(env_string(rt_.env, EnvText::SUPPORTSTR)))),
        };
        return {"USERSUPPORT", "ユーザーサポート", {page}, 0, false, false};
    }

    void change(const FormDialogStep& step) override {
        if (step.action == FormAction::Link && step.id == kLink) {
            // The address is read from the env again instead of reusing the link's view_text form,
            // because open_dialog_link expects Shift-JIS.
            open_dialog_link(rt_, env_string(rt_.env, EnvText::SUPPORTURL));
        }
    }

    // The box edits nothing, so there is nothing to reset, store or undo.
    void reset() override {}
    void ok() override {}
    void cancel() override {}

  private:
    Runtime& rt_;
};

} // namespace

std::unique_ptr<FormDialog> make_support_dialog(Runtime& rt) {
    return std::make_unique<SupportDialog>(rt);
}

} // namespace tovrel
