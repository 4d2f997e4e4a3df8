// What a settings dialog shows in one step and what the player did in it. The
// dialog's rules are the caller's; a backend only draws and reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

enum class FormControlKind {
    Slider,  // value in min..max, with labels at its ends
    Check,   // value 0 or 1
    Radio,   // value 1 for the chosen button of its group
    Combo,   // value: the index of the chosen item
    Text,    // fixed text; "\n" breaks lines
    Group,   // a caption over the controls up to the next group
    Link,    // an address drawn as a link; a click reports it
    Edit,    // one line of text entry
    Picture, // pixels shown at their own size
};

// Texts are UTF-8.
struct FormControl {
    int32_t id = 0; // the resource's control id; 0 for fixed texts without one
    FormControlKind kind = FormControlKind::Text;
    std::string text; // the label
    int32_t value = 0;
    int32_t min = 0;
    int32_t max = 0;
    std::string left, right;        // a slider's end labels
    std::vector<std::string> items; // a combo's entries
    std::string edit;               // an edit's contents
    int32_t group = 0;              // radios of one group share it
    bool same_line = false;         // placed to the right of the previous control
    bool enabled = true;
    // A picture: 3 bytes a pixel (blue, green, red), rows from the top. The
    // revision changes whenever the pixels do.
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* pixels = nullptr;
    uint32_t revision = 0;
};

struct FormPage {
    std::string tab; // empty in a dialog without tabs
    std::vector<FormControl> controls;
};

struct FormDialogView {
    std::string name;            // the dialog's resource name, "SPEEDCONFIG"
    std::string caption;         // "スピード設定"
    std::vector<FormPage> pages; // more than one: a tabbed dialog
    int32_t page = 0;            // the page shown
    bool reset = true;           // has 初期化 (control 1000)
    bool cancel = true;          // has ｷｬﾝｾﾙ (control 2); OK (1) is always there
};

enum class FormAction { None, Set, Edit, Tab, Link, Ok, Cancel, Reset };

struct FormDialogStep {
    FormAction action = FormAction::None;
    int32_t id = 0;    // Set, Edit, Link: the control
    int32_t value = 0; // Set: the new value (a radio: 1); Tab: the page
    std::string text;  // Edit: the new contents
};

} // namespace tovrel
