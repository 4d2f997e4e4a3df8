/*
 * Lets the player pick a save slot from a paged list. A SlotChooser holds the page base, its rows
 * and the selection, and build_rows refills it whenever a page is opened or changed. The modal
 * loop refreshes the preview, hands the platform a view of that state and applies the one action
 * that comes back. It ends through finish_slot_chooser, which stores the page base and yields a
 * slot or -1.
 */
#include "persist/slot_chooser.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "persist/save_slots.h"

#include <cstdio>

namespace tovrel {

namespace {

// With slot_file_name's rule this slot names quick file QuickNum itself, and each following slot
// the one before it, wrapping at 8: with QuickNum 3, slot 10003 is file 3, 10004 is file 2 and
// 10007 is file 7.
constexpr int32_t kQuickRowsFirstSlot = 10003;

// Splits a title at its first blank (either width) into chapter and comment.
void split_title(const std::string& title, SlotRow& row) {
    // Steps by whole characters, because a trail byte 0x81 followed by '@' (0x40) would otherwise
    // pass for the full-width blank 0x81 0x40.
    for (size_t i = 0; i < title.size();) {
        size_t n = sjis::char_length(title, i);
        bool blank = (n == 1 && title[i] == ' ') ||
                     (n == 2 && uint8_t(title[i]) == 0x81 && uint8_t(title[i + 1]) == 0x40);
        if (blank) {
            row.chapter = title.substr(0, i);
            row.comment = title.substr(i + n);
            return;
        }
        i += n;
    }
    // Without a blank the whole title is the comment and the chapter stays empty.
    row.comment = title;
}

SlotRow slot_row(const Persist& p, std::string label, int32_t slot) {
    SlotRow row;
    row.label = std::move(label);
    row.slot = slot;
    split_title(slot_title(p, slot), row);
    row.date = slot_date(p, slot);
    return row;
}

void build_rows(SlotChooser& c, const Persist& p) {
    c.rows.clear();
    // Both indexes go back to -1 together, so refresh_slot_preview sees no change and returns
    // early; the old preview and info must therefore be cleared here.
    c.selected = -1;
    c.previewed = -1;
    c.preview = {};
    c.info = {};
    if (c.base == kAutoQuickBase) {
        c.rows.push_back(slot_row(p, "Auto", kLastSlot));
        // A blank row with slot -1, which can be selected but never confirmed. It also puts the
        // first quick row at index 2, where the marker below goes.
        c.rows.push_back(SlotRow{});
        for (int32_t i = 0; i < kQuickFiles; ++i) {
            char label[16];
            std::snprintf(label, sizeof label, "Q %02d", i + 1);
            c.rows.push_back(slot_row(p, label, kQuickRowsFirstSlot + i));
        }
        if (find_save_data(p, slot_file_name(kQuickRowsFirstSlot, quick_num(p)))) {
            c.rows[2].marker = "NEW";
        }
        return;
    }
    // Base 301 is page 2: its rows are labelled 21 to 30 and stand for slots 301 to 310.
    int32_t page = (c.base - kDefaultPageBase) / 100;
    for (int32_t i = 0; i < 10; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, "%3d", 10 * page + i + 1);
        SlotRow row = slot_row(p, label, c.base + i);
        if (row.slot == c.marked) {
            row.marker = "NEW";
        }
        c.rows.push_back(std::move(row));
    }
}

int32_t read_base(const Persist& p) {
    return p.hooks.read_setting ? p.hooks.read_setting("LOADSAVEDLG_NumBase", kDefaultPageBase)
                                : kDefaultPageBase;
}

// The base comes from a stored setting and may hold any number; only 101, 201 and so on up to
// 1001, and 1101, start a page.
bool known_base(int32_t base) {
    return base == kAutoQuickBase || (base >= kDefaultPageBase && base <= kDefaultPageBase + 900 &&
                                      (base - kDefaultPageBase) % 100 == 0);
}

} // namespace

SlotChooser open_slot_chooser(const Persist& p, bool load, int32_t marked) {
    SlotChooser c;
    c.load = load;
    c.marked = marked;
    c.base = read_base(p);
    if ((c.base > 1100 && !load) || !known_base(c.base)) {
        c.base = kDefaultPageBase;
    }
    build_rows(c, p);
    return c;
}

void choose_slot_tab(SlotChooser& c, const Persist& p, int32_t tab) {
    if (tab < 0 || tab > kSlotPages || (tab == kSlotPages && !c.load)) {
        return;
    }
    // Tab 10 gives 1101, the base build_rows treats as the extra page.
    c.base = 100 * tab + kDefaultPageBase;
    build_rows(c, p);
}

int32_t slot_tab_of(const SlotChooser& c) {
    return (c.base - kDefaultPageBase) / 100;
}

void select_slot_row(SlotChooser& c, int32_t row) {
    if (row >= 0 && static_cast<size_t>(row) < c.rows.size()) {
        c.selected = row;
    }
}

// Runs on every step of the modal loop, so the thumbnail is read only when the selection has
// changed.
void refresh_slot_preview(SlotChooser& c, const Persist& p) {
    if (c.selected == c.previewed) {
        return;
    }
    c.previewed = c.selected;
    c.preview = {};
    c.info = {};
    if (c.selected < 0) {
        return;
    }
    const SlotRow& row = c.rows[static_cast<size_t>(c.selected)];
    if (row.slot >= 0) {
        c.preview = slot_thumbnail(p, row.slot).value_or(Thumbnail{});
    }
    c.info = {row.chapter, row.comment, row.date};
}

bool slot_ok_enabled(const SlotChooser& c) {
    if (c.selected < 0) {
        return false;
    }
    const SlotRow& row = c.rows[static_cast<size_t>(c.selected)];
    if (c.load) {
        // Loading needs a row with a date, since an empty one means there is no valid file; saving
        // may also go to an unused slot.
        return row.slot >= 0 && !row.date.empty();
    }
    return row.slot >= 0;
}

int32_t finish_slot_chooser(SlotChooser& c, Persist& p, bool ok) {
    // The page base is stored on cancel too, so the next chooser opens on the same page.
    if (p.hooks.write_setting) {
        p.hooks.write_setting("LOADSAVEDLG_NumBase", c.base);
    }
    if (!ok || !slot_ok_enabled(c)) {
        return -1;
    }
    return c.rows[static_cast<size_t>(c.selected)].slot;
}

SlotDialogView slot_dialog_view(const SlotChooser& c) {
    SlotDialogView v;
    v.caption = c.load ? "データのロード" : "データのセーブ";
    v.instruction =
        c.load ? "ロードするデータを選択してください" : "セーブする場所を選択してください";
    v.ok_label = c.load ? "ロード" : "セーブ";
    v.ok_enabled = slot_ok_enabled(c);
    for (int32_t i = 1; i <= kSlotPages; ++i) {
        v.tabs.push_back("Page " + std::to_string(i));
    }
    if (c.load) {
        v.tabs.push_back("Auto / Quick");
    }
    v.tab = slot_tab_of(c);
    v.headers = {"No", "日時", "コメント", "章題", "NEW"};
    v.widths = {40, 160, 240, 120, 40};
    for (const SlotRow& r : c.rows) {
        v.rows.push_back({to_utf8_or_raw(r.label), to_utf8_or_raw(r.date),
                          to_utf8_or_raw(r.comment), to_utf8_or_raw(r.chapter), r.marker});
    }
    v.selected = c.selected;
    for (size_t i = 0; i < 3; ++i) {
        v.info[i] = to_utf8_or_raw(c.info[i]);
    }
    if (!c.preview.empty()) {
        v.preview_width = c.preview.width;
        v.preview_height = c.preview.height;
        // Points into the chooser's own pixels, so the view must not outlive the chooser or its
        // next preview change; the loop builds a new view for each step.
        v.preview = c.preview.pixels.data();
    }
    return v;
}

namespace {

void run_hook(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

int32_t choose_slot(Vm& vm, Persist& p, bool load, int32_t marked) {
    SlotChooser c = open_slot_chooser(p, load, marked);
    for (;;) {
        refresh_slot_preview(c, p);
        SlotDialogStep step = vm.boxes.platform.slot_dialog_step(slot_dialog_view(c));
        switch (step.action) {
        case SlotDialogAction::None:
            run_hook(p.hooks.pump);
            // This break leaves only the switch; the loop goes on until a branch returns.
            break;
        case SlotDialogAction::Tab:
            choose_slot_tab(c, p, step.index);
            break;
        case SlotDialogAction::Select:
            select_slot_row(c, step.index);
            break;
        case SlotDialogAction::DoubleClick:
            select_slot_row(c, step.index);
            if (slot_ok_enabled(c)) {
                return finish_slot_chooser(c, p, true);
            }
            break;
        case SlotDialogAction::Ok:
            if (slot_ok_enabled(c)) {
                return finish_slot_chooser(c, p, true);
            }
            break;
        case SlotDialogAction::Cancel:
            return finish_slot_chooser(c, p, false);
        }
    }
}

} // namespace

int32_t run_slot_chooser(Vm& vm, Persist& p, bool load, int32_t marked) {
    run_hook(p.hooks.dialog_opened);
    int32_t slot = choose_slot(vm, p, load, marked);
    run_hook(p.hooks.dialog_closed);
    return slot;
}

} // namespace tovrel
