// The window's menu bar drawn with ImGui.
#include "platform/sdl/imgui_layer.h"

#include <imgui.h>

namespace tovrel {

int ImguiLayer::menu_bar_height() const {
    ImGui::SetCurrentContext(context_);
    // Before the first frame only the atlas knows the face's size.
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // The first configured face gives the size. With a 16-pixel face and a vertical padding of 3
    // the bar is 16 + 2 * 3 = 22 high.
    float font = atlas.ConfigData.empty() ? ImGui::GetFontSize() : atlas.ConfigData[0].SizePixels;
    return int(font + ImGui::GetStyle().FramePadding.y * 2.0f);
}

int32_t ImguiLayer::draw_menu_bar(const MenuBarView& bar) {
    // Cleared before the early return, so a bar without menus also reports none open.
    menu_open_ = false;
    if (bar.menus.empty() || !ImGui::BeginMainMenuBar()) {
        return 0;
    }
    int32_t chosen = 0;
    for (size_t m = 0; m < bar.menus.size(); ++m) {
        const MenuView& menu = bar.menus[m];
        // The index goes into the ImGui id, so two menus with the same title do not clash; the
        // items below do likewise.
        ImGui::PushID(int(m));
        if (ImGui::BeginMenu(menu.title.c_str())) {
            menu_open_ = true;
            for (size_t i = 0; i < menu.items.size(); ++i) {
                const MenuItemView& item = menu.items[i];
                // Id 0 marks a separator, which leaves 0 free to mean that nothing was chosen. The
                // continue comes before the item's PushID, so the id stack stays balanced.
                if (item.id == 0) {
                    ImGui::Separator();
                    continue;
                }
                ImGui::PushID(int(i));
                if (ImGui::MenuItem(item.text.c_str(), nullptr, item.checked, item.enabled)) {
                    chosen = item.id;
                }
                ImGui::PopID();
            }
            ImGui::EndMenu();
        }
        ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
    return chosen;
}

} // namespace tovrel
