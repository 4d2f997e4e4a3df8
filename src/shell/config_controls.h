// Building blocks of the settings dialogs' views: one control of each kind
// (texts UTF-8), and what a step sets.
#pragma once

#include "platform/form_dialog_view.h"

#include <string>
#include <string_view>

namespace tovrel {

// The speed sliders' range is 0..kSpeedSliderMax; the volume sliders' 0..kVolumeSliderMax.
inline constexpr int32_t kSpeedSliderMax = 5000;
inline constexpr int32_t kVolumeSliderMax = 1000;

FormControl slider_control(int32_t id, std::string_view text, int32_t value, int32_t max);
// A speed slider: 0..5000 from "高速" to "低速".
FormControl speed_slider_control(int32_t id, std::string_view text, int32_t value);
FormControl check_control(int32_t id, std::string_view text, bool ticked);
FormControl radio_control(int32_t id, int32_t group, std::string_view text, bool chosen);
FormControl text_control(int32_t id, std::string_view text);
FormControl group_control(std::string_view caption);
FormControl link_control(int32_t id, std::string_view address);
FormControl edit_control(int32_t id, std::string_view label, std::string_view contents);

// A trackbar keeps its position within its range.
int32_t slider_position(int32_t value, int32_t max);

// Shift-JIS text of the game as a view's text.
std::string view_text(std::string_view sjis);

} // namespace tovrel
