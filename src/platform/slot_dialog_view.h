// What the slot chooser shows in one step and what the player did in it. The
// choosing logic is the caller's; a backend only draws and reports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

// Texts are UTF-8.
struct SlotDialogView {
    std::string caption;     // "データのロード" / "データのセーブ"
    std::string instruction; // "ロードするデータを選択してください" ...
    std::string ok_label;    // "ロード" / "セーブ"
    bool ok_enabled = false;
    std::vector<std::string> tabs; // "Page 1" .. "Page 10" [, "Auto / Quick"]
    int32_t tab = 0;
    std::array<std::string, 5> headers; // "No", "日時", "コメント", "章題", "NEW"
    std::array<int32_t, 5> widths{};
    std::vector<std::array<std::string, 5>> rows;
    int32_t selected = -1;
    std::array<std::string, 3> info; // the selected row's texts
    // The preview, drawn unscaled at (preview_x, preview_y): 3 bytes per
    // pixel (blue, green, red), rows from the top; none at width 0.
    int32_t preview_x = 10;
    int32_t preview_y = 202;
    int32_t preview_width = 0;
    int32_t preview_height = 0;
    const uint8_t* preview = nullptr;
};

enum class SlotDialogAction { None, Tab, Select, DoubleClick, Ok, Cancel };

struct SlotDialogStep {
    SlotDialogAction action = SlotDialogAction::None;
    int32_t index = -1; // the tab or the row
};

} // namespace tovrel
