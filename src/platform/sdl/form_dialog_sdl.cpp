// A settings dialog drawn with ImGui: a modal window with the caption over
// the picture, the tabs, the shown page's controls and the buttons OK, 初期化
// and ｷｬﾝｾﾙ. One step reports one thing the player did; the dialog's rules
// live with the caller.
#include "platform/sdl/form_controls_imgui.h"
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/view_signature.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <functional>
#include <imgui_internal.h>

namespace tovrel {
namespace {

constexpr float kButtonWidth = 88.0f;
constexpr const char* kResetLabel = "初期化";
constexpr const char* kCancelLabel = "ｷｬﾝｾﾙ";
constexpr uint32_t kStepMs = 20;
constexpr ImGuiWindowFlags kDialogWindow =
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoCollapse;

// Whatever of the view shows on screen.
size_t signature_of(const FormDialogView& view) {
    size_t seed = std::hash<std::string>()(view.name);
    mix_into(seed, view.caption);
    mix_into(seed, size_t(view.page) * 4 + size_t(view.reset) * 2 + size_t(view.cancel));
    for (const FormPage& page : view.pages) {
        mix_into(seed, page.tab);
        for (const FormControl& c : page.controls) {
            for (int32_t n :
                 {c.id, int32_t(c.kind), c.value, c.min, c.max, c.group, int32_t(c.same_line),
                  int32_t(c.enabled), c.width, c.height, int32_t(c.revision)}) {
                mix_into(seed, size_t(uint32_t(n)));
            }
            mix_into(seed, std::hash<const void*>()(c.pixels));
            for (const std::string* s : {&c.text, &c.left, &c.right, &c.edit}) {
                mix_into(seed, *s);
            }
            for (const std::string& item : c.items) {
                mix_into(seed, item);
            }
        }
    }
    return seed;
}

void want_glyphs_of(ImguiLayer& layer, const FormDialogView& view) {
    layer.want_glyphs(kResetLabel);
    layer.want_glyphs(kCancelLabel);
    layer.want_glyphs(view.caption);
    for (const FormPage& page : view.pages) {
        layer.want_glyphs(page.tab);
        for (const FormControl& c : page.controls) {
            for (const std::string* s : {&c.text, &c.left, &c.right, &c.edit}) {
                layer.want_glyphs(*s);
            }
            for (const std::string& item : c.items) {
                layer.want_glyphs(item);
            }
        }
    }
}

bool key_pressed(ImGuiKey key) {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

bool pad_pressed(ImGuiNavInput input) {
    const ImGuiIO& io = ImGui::GetIO();
    return io.NavInputs[input] > 0.0f && io.NavInputsDownDuration[input] == 0.0f;
}

void draw_tabs(const FormDialogView& view, FormDialogStep& step) {
    if (view.pages.size() < 2 || !ImGui::BeginTabBar("pages")) {
        return;
    }
    for (size_t t = 0; t < view.pages.size(); ++t) {
        ImGui::PushID(int(t));
        ImGuiTabItemFlags flags = int32_t(t) == view.page ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem(view.pages[t].tab.c_str(), nullptr, flags)) {
            ImGui::EndTabItem();
        }
        if (ImGui::IsItemActivated() && int32_t(t) != view.page &&
            step.action == FormAction::None) {
            step = {FormAction::Tab, 0, int32_t(t), {}};
        }
        ImGui::PopID();
    }
    ImGui::EndTabBar();
}

// The buttons at the bottom right. Enter presses the one the keyboard is on,
// OK when it is on none of them.
void draw_buttons(const FormDialogView& view, float scale, bool enter, FormDialogStep& step) {
    struct Button {
        const char* label;
        FormAction action;
    };
    std::vector<Button> buttons{{"OK", FormAction::Ok}};
    if (view.reset) {
        buttons.push_back({kResetLabel, FormAction::Reset});
    }
    if (view.cancel) {
        buttons.push_back({kCancelLabel, FormAction::Cancel});
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    float width = kButtonWidth * scale;
    float row = width * float(buttons.size()) + style.ItemSpacing.x * float(buttons.size() - 1);
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::SetCursorPosX(
        std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - row));
    FormAction entered = FormAction::Ok;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) {
            ImGui::SameLine();
        }
        if (ImGui::Button(buttons[i].label, ImVec2(width, 0)) && step.action == FormAction::None) {
            step = {buttons[i].action, 0, 0, {}};
        }
        if (ImGui::IsItemFocused()) {
            entered = buttons[i].action;
        }
    }
    if (enter && step.action == FormAction::None) {
        step = {entered, 0, 0, {}};
    }
}

// Centred on the window, then moved onto the screen where the window reaches
// past it.
ImVec2 dialog_position(SDL_Window* window, ImVec2 display, ImVec2 size) {
    ImVec2 at((display.x - size.x) * 0.5f, (display.y - size.y) * 0.5f);
    float left = 0, top = 0, right = display.x, bottom = display.y;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_Rect screen;
    int index = SDL_GetWindowDisplayIndex(window);
    if (index >= 0 && SDL_GetDisplayUsableBounds(index, &screen) == 0) {
        left = std::max(left, float(screen.x - wx));
        top = std::max(top, float(screen.y - wy));
        right = std::min(right, float(screen.x + screen.w - wx));
        bottom = std::min(bottom, float(screen.y + screen.h - wy));
    }
    at.x = std::max(0.0f, std::clamp(at.x, left, std::max(left, right - size.x)));
    at.y = std::max(0.0f, std::clamp(at.y, top, std::max(top, bottom - size.y)));
    return at;
}

bool closes(const FormDialogStep& step) {
    return step.action == FormAction::Ok || step.action == FormAction::Cancel;
}

} // namespace

SDL_Texture* SdlPlatform::form_picture(const FormControl& c) {
    if (!c.pixels || c.width <= 0 || c.height <= 0) {
        return nullptr;
    }
    auto it = std::find_if(form_pictures_.begin(), form_pictures_.end(),
                           [&](const FormPicture& p) { return p.id == c.id; });
    if (it == form_pictures_.end()) {
        it = form_pictures_.insert(form_pictures_.end(), FormPicture{c.id, nullptr, 0, nullptr});
    }
    int w = 0, h = 0;
    if (it->texture) {
        SDL_QueryTexture(it->texture, nullptr, nullptr, &w, &h);
    }
    if (it->texture && (w != c.width || h != c.height)) {
        SDL_DestroyTexture(it->texture);
        it->texture = nullptr;
    }
    if (!it->texture) {
        it->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STATIC,
                                        c.width, c.height);
        it->pixels = nullptr;
    }
    if (it->texture && (it->pixels != c.pixels || it->revision != c.revision)) {
        SDL_UpdateTexture(it->texture, nullptr, c.pixels, c.width * 3);
        it->pixels = c.pixels;
        it->revision = c.revision;
    }
    return it->texture;
}

void SdlPlatform::destroy_form_pictures() {
    for (FormPicture& p : form_pictures_) {
        if (p.texture) {
            SDL_DestroyTexture(p.texture);
        }
    }
    form_pictures_.clear();
}

FormDialogStep SdlPlatform::form_dialog_step(const FormDialogView& view) {
    if (!dialog_layer() || view.pages.empty()) {
        return {FormAction::Cancel, 0, 0, {}};
    }
    want_glyphs_of(*imgui_, view);
    FormDialogStep step;
    if (!dialog_frame_due(signature_of(view))) {
        SDL_Delay(kStepMs);
        return step;
    }
    float scale = dialog_scale();
    int32_t page = std::clamp<int32_t>(view.page, 0, int32_t(view.pages.size()) - 1);
    draw_dialog(scale, [&] {
        std::string id = view.caption + "###form:" + view.name;
        if (!ImGui::IsPopupOpen(id.c_str())) {
            ImGui::OpenPopup(id.c_str());
        }
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImVec2 size(dialog_width_ * scale, dialog_height_ * scale);
        ImGui::SetNextWindowPos(dialog_position(window_, display, size));
        ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), display);
        if (!ImGui::BeginPopupModal(id.c_str(), nullptr, kDialogWindow)) {
            return;
        }
        // The control with the keyboard's and pad's focus shows from the start,
        // so that the first press of a pad already acts.
        if (ImGui::IsWindowAppearing()) {
            GImGui->NavDisableHighlight = false;
        }
        // Keys that were taken by a control being edited, or by a list opened
        // over the dialog, stay with it.
        // ImGui shuts the list on Esc before this frame sees the key: the last
        // frame says whether one was open.
        bool free_keys = !ImGui::IsAnyItemActive() && !form_list_open_;
        bool enter =
            free_keys && (key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter));
        bool escape =
            free_keys && (key_pressed(ImGuiKey_Escape) || pad_pressed(ImGuiNavInput_Cancel));
        draw_tabs(view, step);
        draw_form_controls(
            view.pages[size_t(page)], scale,
            [this](const FormControl& c) { return reinterpret_cast<ImTextureID>(form_picture(c)); },
            step);
        draw_buttons(view, scale, enter, step);
        form_list_open_ = GImGui->OpenPopupStack.Size > GImGui->BeginPopupStack.Size;
        if (escape || (ImGui::IsMouseClicked(ImGuiMouseButton_Right) &&
                       ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows))) {
            step = {FormAction::Cancel, 0, 0, {}};
        }
        ImVec2 fit = ImGui::CalcWindowNextAutoFitSize(ImGui::GetCurrentWindow());
        dialog_width_ = fit.x / scale;
        dialog_height_ = fit.y / scale;
        if (closes(step)) {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    });
    if (closes(step)) {
        form_list_open_ = false;
        destroy_form_pictures();
        dialog_closed();
    } else {
        SDL_Delay(kStepMs);
    }
    return step;
}

} // namespace tovrel
