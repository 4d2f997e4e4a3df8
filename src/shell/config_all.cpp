// "CONFIG_ALL": the tabbed dialog over the pages of make_config_pages. OK and
// Cancel go to every page, 初期化 to the shown one; the tab is remembered.
#include "shell/config_models.h"
#include "shell/runtime_settings.h"
#include "shell/user_settings_store.h"
#include "sound/sound_channels.h"

#include <array>

namespace tovrel {
namespace {

// Pages by tab: システム, サウンド, スクリーン, フォント. They close in the order
// sound, screen, system, font.
constexpr std::array<size_t, 4> kClosingOrder = {1, 2, 0, 3};

class ConfigAllDialog : public FormDialog {
  public:
    explicit ConfigAllDialog(Runtime& rt) : rt_(rt), pages_(make_config_pages(rt)) {
        int32_t last = read_runtime_setting(rt, Setting::CONFIG_LASTPAGE);
        shown_ = last >= 0 && size_t(last) < pages_.size() ? last : 0;
    }

    FormDialogView view() override {
        FormDialogView v{"CONFIG_ALL", "コンフィグレーション", {}, shown_, true, true};
        for (const std::unique_ptr<FormPageModel>& page : pages_) {
            v.pages.push_back(page->page());
        }
        return v;
    }

    void change(const FormDialogStep& step) override {
        if (step.action == FormAction::Tab) {
            if (step.value >= 0 && size_t(step.value) < pages_.size()) {
                shown_ = step.value;
            }
            return;
        }
        pages_[size_t(shown_)]->change(step);
    }

    void reset() override { pages_[size_t(shown_)]->reset(); }

    void ok() override {
        close([](FormPageModel& page) { page.ok(); });
        write_user_sound(rt_);
        write_user_voice_options(rt_);
        apply_play_switches(rt_.sound);
        write_user_speeds(rt_);
    }

    void cancel() override {
        close([](FormPageModel& page) { page.cancel(); });
    }

  private:
    template <typename Each> void close(Each each) {
        for (size_t index : kClosingOrder) {
            if (index < pages_.size()) {
                each(*pages_[index]);
            }
        }
        write_runtime_setting(rt_, Setting::CONFIG_LASTPAGE, shown_);
    }

    Runtime& rt_;
    std::vector<std::unique_ptr<FormPageModel>> pages_;
    int32_t shown_ = 0;
};

} // namespace

std::unique_ptr<FormDialog> make_config_all_dialog(Runtime& rt) {
    return std::make_unique<ConfigAllDialog>(rt);
}

} // namespace tovrel
