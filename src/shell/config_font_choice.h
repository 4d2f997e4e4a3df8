// The font list and its preview as the font dialog and the font page share
// them: the families that pass the filter for the selectable font's pitch,
// the selectable font chosen, and the preview redrawn with each choice.
#pragma once

#include "platform/form_dialog_view.h"
#include "shell/runtime.h"
#include "text/font_preview.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

inline constexpr int32_t kFontListId = 1009;
inline constexpr size_t kFontNameBytes = 31;

// The entry equal to the name (letter case aside, Shift-JIS aware), else 0.
int32_t font_selection(const std::vector<std::string>& names, std::string_view name);
// At most 31 bytes, ending on a whole character.
std::string cut_font_name(std::string_view name);

class FontChoice {
  public:
    // The preview's rows: the name at name_y, the sample at sample_y.
    FontChoice(Runtime& rt, std::vector<std::string> names, int32_t name_y, int32_t sample_y);
    FontChoice(const FontChoice&) = delete;
    FontChoice& operator=(const FontChoice&) = delete;

    // The list 1009 and the preview picture.
    void add_controls(std::vector<FormControl>& controls) const;
    // A choice in the list; false for any other step.
    bool change(const FormDialogStep& step);
    // The chosen name into the selectable font; an empty list changes nothing.
    void take() const;
    int32_t chosen() const { return chosen_; }

  private:
    void redraw();

    Runtime& rt_;
    std::vector<std::string> names_; // Shift-JIS
    int32_t chosen_ = 0;
    int32_t name_y_, sample_y_;
    GlyphRaster raster_;
    FontPreview preview_;
};

// The families of this machine and the game's fonts that the lists show for
// the selectable font.
std::vector<std::string> selectable_font_names(const Runtime& rt);

} // namespace tovrel
