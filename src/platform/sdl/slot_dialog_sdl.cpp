// The slot chooser drawn with ImGui: tabs, the list, the preview, the
// information lines and the buttons. What the player does is reported as one
// step; the choosing rules live with the caller.
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/view_signature.h"

#include <SDL2/SDL.h>
#include <imgui.h>

namespace tovrel {

namespace {

constexpr float kDialogWidth = 640.0f;
constexpr float kDialogHeight = 420.0f;
constexpr const char* kCancelLabel = "キャンセル";

// Fills the five-column slot table and overwrites step only when a row is clicked, so a step set
// earlier in the same frame survives otherwise.
void draw_rows(const SlotDialogView& view, float scale, SlotDialogStep& step) {
    ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                            ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollY;
    // ImGui wants EndTable only after a BeginTable that returned true, hence the return without
    // it.
    if (!ImGui::BeginTable("slots", 5, flags, ImVec2(0, 180 * scale))) {
        return;
    }
    for (size_t c = 0; c < view.headers.size(); ++c) {
        // The view's widths are unscaled: a column of 100 at scale 1.5 becomes 150 pixels.
        ImGui::TableSetupColumn(view.headers[c].c_str(), ImGuiTableColumnFlags_WidthFixed,
                                float(view.widths[c]) * scale);
    }
    ImGui::TableHeadersRow();
    for (size_t r = 0; r < view.rows.size(); ++r) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        // Rows can carry the same label, for instance two blank ones, so the row index keeps their
        // ImGui IDs apart.
        ImGui::PushID(int(r));
        bool selected = int32_t(r) == view.selected;
        // ImGui derives the widget's ID from its label, and an empty label would give the row no
        // ID of its own; a space shows the same.
        std::string label = view.rows[r][0].empty() ? " " : view.rows[r][0];
        if (ImGui::Selectable(label.c_str(), selected,
                              ImGuiSelectableFlags_SpanAllColumns |
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
            bool twice = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            step = {twice ? SlotDialogAction::DoubleClick : SlotDialogAction::Select, int32_t(r)};
        }
        // Column 0 holds the selectable that spans the row; the other four cells are plain text on
        // top of it.
        for (int c = 1; c < 5; ++c) {
            ImGui::TableSetColumnIndex(c);
            ImGui::TextUnformatted(view.rows[r][size_t(c)].c_str());
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
}

// Hands the layer the texts the dialog is about to show, the fixed Cancel label included. A new
// text in the dialog has to be added here too.
void want_glyphs_of(ImguiLayer& layer, const SlotDialogView& view) {
    for (const std::string* text : {&view.caption, &view.instruction, &view.ok_label}) {
        layer.want_glyphs(*text);
    }
    layer.want_glyphs(kCancelLabel);
    for (const std::string& text : view.tabs) {
        layer.want_glyphs(text);
    }
    for (const std::string& text : view.headers) {
        layer.want_glyphs(text);
    }
    for (const auto& row : view.rows) {
        for (const std::string& cell : row) {
            layer.want_glyphs(cell);
        }
    }
    for (const std::string& line : view.info) {
        layer.want_glyphs(line);
    }
}

// Folds the view into one number for dialog_frame_due. The order of mixing counts, so two swapped
// cells give another value.
size_t signature_of(const SlotDialogView& view) {
    size_t seed = std::hash<std::string>()(view.caption);
    for (const std::string* text : {&view.instruction, &view.ok_label}) {
        mix_into(seed, *text);
    }
    for (int32_t n : {int32_t(view.ok_enabled), view.tab, view.selected, view.preview_width,
                      view.preview_height}) {
        // Going through uint32_t keeps a negative number from being sign-extended: selected -1 is
        // mixed in as 4294967295.
        mix_into(seed, size_t(uint32_t(n)));
    }
    // The preview counts by its address and not by its pixels, as in the texture check of
    // slot_dialog_step.
    mix_into(seed, std::hash<const void*>()(view.preview));
    for (const std::string& text : view.tabs) {
        mix_into(seed, text);
    }
    for (const auto& row : view.rows) {
        for (const std::string& cell : row) {
            mix_into(seed, cell);
        }
    }
    for (const std::string& line : view.info) {
        mix_into(seed, line);
    }
    return seed;
}

} // namespace

// Runs one step of the chooser and returns at once with what the player did, or None. The caller
// calls it again with an updated view until Ok, DoubleClick or Cancel comes back.
SlotDialogStep SdlPlatform::slot_dialog_step(const SlotDialogView& view) {
    // With no layer to draw on, no input could ever come, so the chooser ends as cancelled.
    if (!dialog_layer()) {
        return {SlotDialogAction::Cancel, -1};
    }
    // The texture is remade only when the preview's address changes; the old one is destroyed
    // first because only one is kept.
    if (view.preview != slot_preview_of_) {
        if (slot_preview_) {
            SDL_DestroyTexture(slot_preview_);
            slot_preview_ = nullptr;
        }
        slot_preview_of_ = view.preview;
        if (view.preview) {
            slot_preview_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STATIC,
                                  view.preview_width, view.preview_height);
            if (slot_preview_) {
                // The rows are packed without padding, three bytes per pixel: a preview 160 wide
                // has a pitch of 480.
                SDL_UpdateTexture(slot_preview_, nullptr, view.preview, view.preview_width * 3);
            }
        }
    }
    want_glyphs_of(*imgui_, view);
    SlotDialogStep step;
    // Nothing to redraw: the untouched step still says None, and the delay keeps the caller's loop
    // from spinning.
    if (!dialog_frame_due(signature_of(view))) {
        SDL_Delay(20);
        return step;
    }
    dialog_width_ = kDialogWidth;
    dialog_height_ = kDialogHeight;
    float scale = dialog_scale();
    // Placed again when the window's size changes the scale.
    ImGuiCond place = scale == slot_scale_ ? ImGuiCond_Appearing : ImGuiCond_Always;
    // Stored after the comparison above. While the scale stays the same, the window is placed only
    // as it appears, so the player can move it.
    slot_scale_ = scale;
    // The lambda captures step, scale and place by reference and its result is read right after
    // this call.
    draw_dialog(scale, [&] {
        ImGui::SetNextWindowSize(ImVec2(kDialogWidth * scale, kDialogHeight * scale), place);
        ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), place,
                                ImVec2(0.5f, 0.5f));
        // ImGui takes the window's ID from the part after ###, so load and save captions share one
        // window.
        std::string title = view.caption + "###LOADSAVE";
        if (!ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoCollapse)) {
            // End is due even when Begin returns false, unlike EndTable and EndTabBar.
            ImGui::End();
            return;
        }
        ImGui::TextUnformatted(view.instruction.c_str());
        if (ImGui::BeginTabBar("pages")) {
            for (size_t t = 0; t < view.tabs.size(); ++t) {
                // The caller's tab is forced in each drawn frame. A click on another tab is only
                // reported, and the page changes once the caller passes a new view.tab.
                ImGuiTabItemFlags flags =
                    int32_t(t) == view.tab ? ImGuiTabItemFlags_SetSelected : 0;
                if (ImGui::BeginTabItem(view.tabs[t].c_str(), nullptr, flags)) {
                    ImGui::EndTabItem();
                } else if (ImGui::IsItemClicked()) {
                    step = {SlotDialogAction::Tab, int32_t(t)};
                }
            }
            ImGui::EndTabBar();
        }
        draw_rows(view, scale, step);
        // Remembered before the picture moves the cursor, so that the information column starts at
        // the same height, 180 units to the right.
        ImVec2 corner = ImGui::GetCursorPos();
        if (slot_preview_) {
            ImGui::Image(
                reinterpret_cast<ImTextureID>(slot_preview_),
                ImVec2(float(view.preview_width) * scale, float(view.preview_height) * scale));
        } else {
            // Keeps the picture's place when there is no texture.
            ImGui::Dummy(ImVec2(160 * scale, 120 * scale));
        }
        ImGui::SetCursorPos(ImVec2(corner.x + 180 * scale, corner.y));
        ImGui::BeginGroup();
        for (const std::string& line : view.info) {
            ImGui::TextUnformatted(line.c_str());
        }
        ImGui::BeginDisabled(!view.ok_enabled);
        if (ImGui::Button(view.ok_label.c_str(), ImVec2(100 * scale, 0))) {
            step = {SlotDialogAction::Ok, -1};
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::Button(kCancelLabel, ImVec2(100 * scale, 0))) {
            step = {SlotDialogAction::Cancel, -1};
        }
        ImGui::EndGroup();
        // A right click anywhere acts as Cancel.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
            // Written last, so a right click wins over anything else reported in this frame.
            step = {SlotDialogAction::Cancel, -1};
        }
        ImGui::End();
    });
    // These three end the dialog. Forgetting the preview's address makes a later picture at the
    // same address upload again, and scale 0 forces the next opening to be placed anew.
    if (step.action == SlotDialogAction::Cancel || step.action == SlotDialogAction::Ok ||
        step.action == SlotDialogAction::DoubleClick) {
        slot_preview_of_ = nullptr;
        slot_scale_ = 0;
        dialog_closed();
    }
    SDL_Delay(20);
    return step;
}

} // namespace tovrel
