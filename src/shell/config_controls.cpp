/*
 * Builds the controls that the settings dialogs put on their pages. Each builder starts from a
 * default FormControl, fills in the fields its kind uses and returns it by value, so no state is
 * shared between calls. Yes-or-no states become a value of 1 or 0.
 */
#include "shell/config_controls.h"

#include "base/cp932.h"

#include <algorithm>

namespace tovrel {

FormControl slider_control(int32_t id, std::string_view text, int32_t value, int32_t max) {
    FormControl c;
    c.id = id;
    c.kind = FormControlKind::Slider;
    c.text = text;
    // A stored value out of range still gives a valid position: with max at 5000, 7000 shows at
    // 5000 and -3 at 0.
    c.value = slider_position(value, max);
    c.max = max;
    return c;
}

FormControl speed_slider_control(int32_t id, std::string_view text, int32_t value) {
    FormControl c = slider_control(id, text, value, kSpeedSliderMax);
    // The left end is position 0, so a smaller value means faster.
    c.left = "高速";
    c.right = "低速";
    return c;
}

FormControl check_control(int32_t id, std::string_view text, bool ticked) {
    FormControl c;
    c.id = id;
    c.kind = FormControlKind::Check;
    c.text = text;
    c.value = ticked ? 1 : 0;
    return c;
}

// Nothing here keeps a group to one chosen button; the caller must pass chosen as true for at most
// one of them.
FormControl radio_control(int32_t id, int32_t group, std::string_view text, bool chosen) {
    FormControl c;
    c.id = id;
    c.kind = FormControlKind::Radio;
    c.group = group;
    c.text = text;
    c.value = chosen ? 1 : 0;
    return c;
}

FormControl text_control(int32_t id, std::string_view text) {
    FormControl c;
    c.id = id;
    c.kind = FormControlKind::Text;
    c.text = text;
    return c;
}

FormControl group_control(std::string_view caption) {
    FormControl c;
    c.kind = FormControlKind::Group;
    c.text = caption;
    return c;
}

FormControl link_control(int32_t id, std::string_view address) {
    FormControl c;
    c.id = id;
    c.kind = FormControlKind::Link;
    c.text = address;
    return c;
}

// An edit box carries two texts: its label in text and what the player can change in edit.
FormControl edit_control(int32_t id, std::string_view label, std::string_view contents) {
    FormControl c;
    c.id = id;
    c.kind = FormControlKind::Edit;
    c.text = label;
    c.edit = contents;
    return c;
}

int32_t slider_position(int32_t value, int32_t max) {
    // max must not be negative, because std::clamp needs its lower bound to be no greater than the
    // upper.
    return std::clamp(value, 0, max);
}

std::string view_text(std::string_view sjis) {
    return to_utf8_or_raw(sjis);
}

} // namespace tovrel
