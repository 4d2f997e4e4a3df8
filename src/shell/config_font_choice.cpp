/*
 * Holds one choice from a list of font names together with its preview picture. The constructor
 * starts from the user's current font and draws it, add_controls shows the list and picture, and
 * change moves the choice and redraws. The user's font name stays untouched until take is called.
 */
#include "shell/config_font_choice.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "text/font_families.h"

namespace tovrel {

// The first match wins. 0 is also the answer for an empty list, so it is not proof that entry 0
// exists.
int32_t font_selection(const std::vector<std::string>& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (sjis::equals_nocase(names[i], name)) {
            return int32_t(i);
        }
    }
    return 0;
}

std::string cut_font_name(std::string_view name) {
    size_t end = 0;
    while (end < name.size()) {
        size_t next = end + sjis::char_length(name, end);
        // Tests where the next character would end, so one that crosses the limit is dropped
        // whole. After 30 bytes a two-byte character would end at 32, and the name stays at 30
        // bytes.
        if (next > kFontNameBytes) {
            break;
        }
        end = next;
    }
    return std::string(name.substr(0, end));
}

std::vector<std::string> selectable_font_names(const Runtime& rt) {
    const UserSettings& u = rt.shell.user;
    return font_list(installed_font_families(), u.font_proportional, u.always_listed_font);
}

FontChoice::FontChoice(Runtime& rt, std::vector<std::string> names, int32_t name_y,
                       int32_t sample_y)
    : rt_(rt), names_(std::move(names)), name_y_(name_y), sample_y_(sample_y) {
    // A current font that is not in the list selects entry 0, and take would then store that
    // entry's name.
    chosen_ = font_selection(names_, rt.shell.user.font_name);
    redraw();
}

void FontChoice::redraw() {
    // With no names chosen_ is still 0 but indexes nothing, so the preview gets an empty face
    // name.
    std::string_view face = names_.empty() ? std::string_view() : names_[size_t(chosen_)];
    draw_font_preview(preview_, rt_.text.faces, raster_, face, rt_.shell.user.font_proportional,
                      name_y_, sample_y_);
}

void FontChoice::add_controls(std::vector<FormControl>& controls) const {
    FormControl list;
    list.id = kFontListId;
    list.kind = FormControlKind::Combo;
    list.text = "フォント名";
    list.value = chosen_;
    for (const std::string& name : names_) {
        // Only the shown copy is converted; names_ stays Shift-JIS for comparing and storing.
        list.items.push_back(to_utf8_or_raw(name));
    }
    controls.push_back(std::move(list));
    FormControl picture;
    picture.kind = FormControlKind::Picture;
    picture.width = preview_.width;
    picture.height = preview_.height;
    // A pointer into preview_, not a copy, so this object must outlive the control, and a redraw
    // may leave older controls out of date.
    picture.pixels = preview_.pixels.data();
    picture.revision = preview_.revision;
    controls.push_back(std::move(picture));
}

bool FontChoice::change(const FormDialogStep& step) {
    if (step.action != FormAction::Set || step.id != kFontListId) {
        return false;
    }
    // Choosing the same entry again skips the redraw, and an index out of range leaves the choice
    // alone. Both still return true, because the step was meant for the list.
    if (step.value >= 0 && size_t(step.value) < names_.size() && step.value != chosen_) {
        chosen_ = step.value;
        redraw();
    }
    return true;
}

void FontChoice::take() const {
    if (!names_.empty()) {
        rt_.shell.user.font_name = cut_font_name(names_[size_t(chosen_)]);
    }
}

} // namespace tovrel
