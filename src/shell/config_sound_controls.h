// The volume sliders and the sound switches that "VOLUMECONFIG" and the
// "サウンド" page share, with the music preview: while the dialog is open the
// playing music follows the music slider.
#pragma once

#include "platform/form_dialog_view.h"
#include "shell/runtime.h"

#include <vector>

namespace tovrel {

class SoundControls {
  public:
    // Takes the player's settings; remembers the music volume to put back.
    explicit SoundControls(Runtime& rt);

    void add_to(std::vector<FormControl>& controls) const;
    // A step on one of these controls; false for any other.
    bool change(const FormDialogStep& step);
    // The env defaults, then the preview.
    void reset();
    // Into the player's settings; nothing is written.
    void take() const;
    // The music volume as it was before the dialog, applied again.
    void put_back() const;

  private:
    void preview() const;

    Runtime& rt_;
    int32_t music_ = 0, voice_ = 0, sound_ = 0;
    // The boxes read "...をＯＦＦ": ticked is off.
    bool male_off_ = false, female_off_ = false, music_off_ = false, sound_off_ = false;
    int32_t music_before_ = 0;
    bool has_male_box_ = true;
    std::string male_text_, female_text_;
};

} // namespace tovrel
