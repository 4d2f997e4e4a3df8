#include "platform/sdl/form_controls_imgui.h"

#include <algorithm>
#include <vector>

namespace tovrel {
namespace {

constexpr float kSliderWidth = 220.0f;
constexpr float kEditWidth = 260.0f;
constexpr float kComboWidth = 160.0f;
constexpr ImU32 kLinkColour = IM_COL32(0, 0, 255, 255);

void report(FormDialogStep& step, FormDialogStep change) {
    if (step.action == FormAction::None) {
        step = std::move(change);
    }
}

void draw_slider(const FormControl& c, float scale, FormDialogStep& step) {
    if (!c.text.empty()) {
        ImGui::TextUnformatted(c.text.c_str());
    }
    if (!c.left.empty()) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(c.left.c_str());
        ImGui::SameLine();
    }
    int value = c.value;
    ImGui::SetNextItemWidth(kSliderWidth * scale);
    // A trackbar shows no number, only where its thumb is.
    if (ImGui::SliderInt("##slider", &value, c.min, c.max, "", ImGuiSliderFlags_AlwaysClamp) &&
        value != c.value) {
        report(step, {FormAction::Set, c.id, value, {}});
    }
    if (!c.right.empty()) {
        ImGui::SameLine();
        ImGui::TextUnformatted(c.right.c_str());
    }
}

void draw_combo(const FormControl& c, float scale, FormDialogStep& step) {
    if (!c.text.empty()) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(c.text.c_str());
        ImGui::SameLine();
    }
    float widest = kComboWidth * scale;
    for (const std::string& item : c.items) {
        widest = std::max(widest, ImGui::CalcTextSize(item.c_str()).x + ImGui::GetFrameHeight() +
                                      ImGui::GetStyle().FramePadding.x * 2);
    }
    const char* shown =
        c.value >= 0 && size_t(c.value) < c.items.size() ? c.items[size_t(c.value)].c_str() : "";
    ImGui::SetNextItemWidth(widest);
    if (!ImGui::BeginCombo("##combo", shown)) {
        return;
    }
    for (size_t i = 0; i < c.items.size(); ++i) {
        ImGui::PushID(int(i));
        bool chosen = int32_t(i) == c.value;
        if (ImGui::Selectable(c.items[i].c_str(), chosen) && !chosen) {
            report(step, {FormAction::Set, c.id, int32_t(i), {}});
        }
        if (chosen) {
            ImGui::SetItemDefaultFocus();
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// Blue, underlined, the hand over it; keyboard and pad reach it as a button.
void draw_link(const FormControl& c, FormDialogStep& step) {
    if (c.text.empty()) {
        return;
    }
    ImVec2 size = ImGui::CalcTextSize(c.text.c_str());
    ImVec2 at = ImGui::GetCursorScreenPos();
    if (ImGui::InvisibleButton("##link", size)) {
        report(step, {FormAction::Link, c.id, 0, {}});
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImU32 colour = c.enabled ? kLinkColour : ImGui::GetColorU32(ImGuiCol_TextDisabled);
    draw->AddText(at, colour, c.text.c_str());
    float line = at.y + size.y - 1.0f;
    draw->AddLine(ImVec2(at.x, line), ImVec2(at.x + size.x, line), colour);
}

void draw_edit(const FormControl& c, float scale, FormDialogStep& step) {
    if (!c.text.empty()) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(c.text.c_str());
        ImGui::SameLine();
    }
    std::vector<char> buffer(c.edit.size() + 1024, '\0');
    std::copy(c.edit.begin(), c.edit.end(), buffer.begin());
    ImGui::SetNextItemWidth(kEditWidth * scale);
    if (ImGui::InputText("##edit", buffer.data(), buffer.size())) {
        report(step, {FormAction::Edit, c.id, 0, std::string(buffer.data())});
    }
}

void draw_picture(const FormControl& c, float scale, const FormPictureTexture& picture) {
    ImVec2 size(float(c.width) * scale, float(c.height) * scale);
    if (ImTextureID texture = picture(c)) {
        ImGui::Image(texture, size);
    } else {
        ImGui::Dummy(size);
    }
}

void draw_control(const FormControl& c, float scale, const FormPictureTexture& picture,
                  FormDialogStep& step) {
    switch (c.kind) {
    case FormControlKind::Slider:
        draw_slider(c, scale, step);
        break;
    case FormControlKind::Check: {
        bool ticked = c.value != 0;
        if (ImGui::Checkbox(c.text.c_str(), &ticked)) {
            report(step, {FormAction::Set, c.id, ticked ? 1 : 0, {}});
        }
        break;
    }
    case FormControlKind::Radio:
        if (ImGui::RadioButton(c.text.c_str(), c.value != 0) && c.value == 0) {
            report(step, {FormAction::Set, c.id, 1, {}});
        }
        break;
    case FormControlKind::Combo:
        draw_combo(c, scale, step);
        break;
    case FormControlKind::Text:
        ImGui::TextUnformatted(c.text.c_str());
        break;
    case FormControlKind::Group:
        ImGui::Spacing();
        ImGui::TextUnformatted(c.text.c_str());
        ImGui::Separator();
        break;
    case FormControlKind::Link:
        draw_link(c, step);
        break;
    case FormControlKind::Edit:
        draw_edit(c, scale, step);
        break;
    case FormControlKind::Picture:
        draw_picture(c, scale, picture);
        break;
    }
}

} // namespace

void draw_form_controls(const FormPage& page, float scale, const FormPictureTexture& picture,
                        FormDialogStep& step) {
    for (size_t i = 0; i < page.controls.size(); ++i) {
        const FormControl& c = page.controls[i];
        if (i > 0 && c.same_line) {
            ImGui::SameLine();
        }
        ImGui::PushID(int(i));
        ImGui::BeginDisabled(!c.enabled);
        ImGui::BeginGroup();
        draw_control(c, scale, picture, step);
        ImGui::EndGroup();
        ImGui::EndDisabled();
        ImGui::PopID();
    }
}

} // namespace tovrel
