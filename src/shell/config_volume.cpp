// "VOLUMECONFIG": the three volumes and four switches; the music follows its
// slider while the dialog is open, and Cancel gives it its volume back.
#include "shell/config_models.h"
#include "shell/config_sound_controls.h"
#include "shell/user_settings_store.h"
#include "sound/sound_channels.h"

namespace tovrel {
namespace {

class VolumeDialog : public FormDialog {
  public:
    explicit VolumeDialog(Runtime& rt) : rt_(rt), sound_(rt) {}

    FormDialogView view() override {
        FormPage page;
        sound_.add_to(page.controls);
        return {"VOLUMECONFIG", "サウンド設定", {page}, 0, true, true};
    }

    void change(const FormDialogStep& step) override { sound_.change(step); }
    void reset() override { sound_.reset(); }

    void ok() override {
        sound_.take();
        write_user_sound(rt_);
        apply_play_switches(rt_.sound);
    }

    void cancel() override { sound_.put_back(); }

  private:
    Runtime& rt_;
    SoundControls sound_;
};

} // namespace

std::unique_ptr<FormDialog> make_volume_dialog(Runtime& rt) {
    return std::make_unique<VolumeDialog>(rt);
}

} // namespace tovrel
