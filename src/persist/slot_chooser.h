// The slot chooser: ten pages of ten slots (and, for loading, the page of the
// last and quick slots), a thumbnail preview and the OK rules. Plain state
// that the modal loop, the drawing backend and the tests all drive.
#pragma once

#include "persist/persist.h"
#include "platform/slot_dialog_view.h"
#include "vm/vm.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrel {

inline constexpr int32_t kDefaultPageBase = 101;
inline constexpr int32_t kAutoQuickBase = 1101;
inline constexpr int32_t kSlotPages = 10;

struct SlotRow {
    std::string label;   // "%3d", "Auto", "Q %02d" or "" (Shift-JIS)
    std::string chapter; // the title up to its first separator
    std::string comment; // the rest of the title
    std::string date;    // "" without a valid file
    std::string marker;  // "NEW" or ""
    int32_t slot = -1;   // -1: the empty row
};

struct SlotChooser {
    bool load = false;
    int32_t marked = -1;
    int32_t base = kDefaultPageBase;
    std::vector<SlotRow> rows;
    int32_t selected = -1;
    int32_t previewed = -1; // the row the preview and the info lines show
    Thumbnail preview;
    std::array<std::string, 3> info;
};

// The page of the stored base (LOADSAVEDLG_NumBase); a base of the extra page
// falls back to 101 in save mode.
SlotChooser open_slot_chooser(const Persist& p, bool load, int32_t marked);
// Tab 0-9 the pages, 10 the "Auto / Quick" page (load mode only).
void choose_slot_tab(SlotChooser& c, const Persist& p, int32_t tab);
int32_t slot_tab_of(const SlotChooser& c);
void select_slot_row(SlotChooser& c, int32_t row);
// The 20 ms look at the selection: a changed row replaces the preview and info.
void refresh_slot_preview(SlotChooser& c, const Persist& p);
bool slot_ok_enabled(const SlotChooser& c);
// The slot of the selected row; stores the page base. -1 when cancelled.
int32_t finish_slot_chooser(SlotChooser& c, Persist& p, bool ok);

SlotDialogView slot_dialog_view(const SlotChooser& c);

// The modal dialog: steps of the platform until OK or Cancel; the slot or -1.
int32_t run_slot_chooser(Vm& vm, Persist& p, bool load, int32_t marked);

} // namespace tovrel
