// The mode list and the scale-mode list as the screen dialog and the screen
// page share them.
#pragma once

#include "platform/form_dialog_view.h"
#include "shell/config_screen_modes.h"
#include "shell/runtime.h"

#include <cstdint>
#include <vector>

namespace tovrel {

inline constexpr int32_t kScreenModeListId = 1009;
// Ours: how the picture fills a window of another size.
inline constexpr int32_t kScaleModeListId = 1090;

class ScreenChoice {
  public:
    ScreenChoice(Runtime& rt, ScreenModeList list);

    void add_controls(std::vector<FormControl>& controls) const;
    // A choice in either list; false for any other step.
    bool change(const FormDialogStep& step);
    // 初期化: the entry of the current wide decision, the picture fitted.
    void reset();
    // The chosen entry carried out, then the scale mode when it changed.
    void apply() const;

  private:
    Runtime& rt_;
    ScreenModeList list_;
    int32_t scale_mode_ = 0;
};

} // namespace tovrel
