// The slot chooser's pages, rows and OK rules, the file dialog's proposed
// name, and the thumbnail reduction.
#include "base/cp932.h"
#include "base/text_format.h"
#include "persist/file_dialog.h"
#include "persist/save_file_format.h"
#include "persist/slot_chooser.h"
#include "persist/thumbnail.h"
#include "storage/safe_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// The chooser tests run against real encoded files in a temporary folder, with a map behind the
// setting hooks so that stored values can be planted and read back. A chooser is opened on a page,
// a row is selected, the OK state is asked for, and finish_slot_chooser gives the slot number and
// stores the page for the next opening. The remaining tests need no fixture: one checks a proposed
// file name against a fixed time, the other a reduced page against samples worked out by hand.
class SlotChooserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        p.folders.write = dir / "savedata";
        // The write folder is also the only read folder, so whatever save() writes is what the
        // chooser finds.
        p.folders.read = {p.folders.write};
        fs::create_directories(p.folders.write);
        p.hooks.read_setting = [this](std::string_view name, int32_t fallback) {
            // find is used rather than [], which would add an entry for a missing name and hide
            // the fallback.
            auto it = settings.find(std::string(name));
            return it == settings.end() ? fallback : it->second;
        };
        p.hooks.write_setting = [this](std::string_view name, int32_t value) {
            settings[std::string(name)] = value;
        };
    }

    // The title must already be in Shift JIS. A thumb_width of 0 saves a default Thumbnail.
    void save(const std::string& file, const std::string& sjis_title, int32_t thumb_width = 0) {
        SaveSnapshot s;
        s.title = sjis_title;
        Thumbnail t;
        if (thumb_width) {
            // Two rows of three bytes a pixel, hence width x 6: a width of 3 gives 18 bytes.
            t = {thumb_width, 2, std::vector<uint8_t>(size_t(thumb_width) * 6, 0x40)};
        }
        ASSERT_TRUE(write_file_safely(p.folders.write / file, encode_save_file(s, t)));
    }

    TempDir dir;
    Persist p;
    std::map<std::string, int32_t> settings;
};

TEST_F(SlotChooserTest, PagesListTheirSlotsAndLoadingNeedsAValidFile) {
    save("tovrel_0102.sav", sjis_text("第一章　出会い"), 3);
    // Slot 105 lies on the page that starts at 101, so row 0 is slot 101 and row 1 is the saved
    // slot 102.
    SlotChooser c = open_slot_chooser(p, true, 105);
    ASSERT_EQ(c.rows.size(), 10u);
    EXPECT_EQ(c.rows[0].label, "  1");
    EXPECT_EQ(c.rows[1].slot, 102);
    // The full-width space in the title divides it into chapter and comment, and is in neither.
    EXPECT_EQ(c.rows[1].chapter, sjis_text("第一章"));
    EXPECT_EQ(c.rows[1].comment, sjis_text("出会い"));
    EXPECT_FALSE(c.rows[1].date.empty());
    // Row 4 is slot 105, the number given on opening. It gets the marker although no file was
    // saved there.
    EXPECT_EQ(c.rows[4].marker, "NEW");
    EXPECT_FALSE(slot_ok_enabled(c)) << "nothing selected";
    select_slot_row(c, 0);
    EXPECT_FALSE(slot_ok_enabled(c)) << "no file in the slot";
    select_slot_row(c, 1);
    EXPECT_TRUE(slot_ok_enabled(c));
    refresh_slot_preview(c, p);
    EXPECT_EQ(c.preview.width, 3);
    EXPECT_EQ(c.info[0], sjis_text("第一章"));

    choose_slot_tab(c, p, 3);
    // Page bases go up by 100 but a page has ten rows. Tab 3 starts at 101 + 3 x 100 = 401, while
    // the labels count on without gaps, so slot 410 is labelled 40.
    EXPECT_EQ(c.base, 401);
    EXPECT_EQ(c.rows[9].label, " 40");
    EXPECT_EQ(c.rows[9].slot, 410);
    // Cancelling returns -1 but still stores the page.
    EXPECT_EQ(finish_slot_chooser(c, p, false), -1);
    EXPECT_EQ(settings["LOADSAVEDLG_NumBase"], 401);
}

TEST_F(SlotChooserTest, TheAutoQuickPageTranslatesRowsToTheLastAndQuickSlots) {
    // QuickNum names the newest quick file, so quick4 comes first and quick3 after it.
    settings["QuickNum"] = 4;
    save("tovrel_quick4.sav", "latest");
    save("tovrel_quick3.sav", "older");
    save("tovrel_last.sav", "auto");
    settings["LOADSAVEDLG_NumBase"] = 1101;
    SlotChooser c = open_slot_chooser(p, true, -1);
    ASSERT_EQ(c.rows.size(), 10u);
    EXPECT_EQ(c.rows[0].label, "Auto");
    EXPECT_EQ(c.rows[0].slot, 10001);
    // Row 1 stands for no slot, and OK stays off when it is selected.
    EXPECT_EQ(c.rows[1].slot, -1);
    EXPECT_EQ(c.rows[2].label, "Q 01");
    EXPECT_EQ(c.rows[2].comment, "latest");
    EXPECT_EQ(c.rows[2].marker, "NEW");
    EXPECT_EQ(c.rows[3].comment, "older");
    EXPECT_EQ(c.rows[9].slot, 10010);
    select_slot_row(c, 1);
    EXPECT_FALSE(slot_ok_enabled(c));
    select_slot_row(c, 3);
    // From row 2 on, the slot is 10001 plus the row, so row 3 gives 10004.
    EXPECT_EQ(finish_slot_chooser(c, p, true), 10004);

    // The stored page is the one for loading only, so a chooser for saving falls back to 101, and
    // asking for tab 10 leaves it there.
    SlotChooser saving = open_slot_chooser(p, false, -1);
    EXPECT_EQ(saving.base, 101) << "no Auto / Quick page for saving";
    choose_slot_tab(saving, p, 10);
    EXPECT_EQ(saving.base, 101);
    select_slot_row(saving, 6);
    EXPECT_TRUE(slot_ok_enabled(saving)) << "any row takes a save";
    EXPECT_EQ(finish_slot_chooser(saving, p, true), 107);
}

TEST(FileDialog, TheProposedNameReplacesWhatAFileNameCannotHold) {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 come out as 26 and 12. Single
    // digits are padded to two.
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 3;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    EXPECT_EQ(to_utf8_or_raw(proposed_save_name("a\\b/c:d,e;f*g?h'i<j>k|l", tm)),
              "a￥b／c：d，e；f＊g？h”i＜j＞k｜l（26年12月03日 09時05分）.sav");
}

TEST(Thumbnails, EachPixelAveragesFourSamplesOfItsCell) {
    Page page;
    page.width = 10;
    page.height = 10;
    // The stride may be wider than the pixels, so rows are reached through row(), not by
    // multiplying the width.
    page.stride = page_stride(10, false);
    page.pixels.reset(static_cast<uint8_t*>(std::calloc(page.stride * 10, 1)));
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            // The value spells out the position, (3, 4) giving 34, so a wrong sample point changes
            // the average. Only the first byte of each pixel is set.
            page.row(y)[3 * x] = static_cast<uint8_t>(x * 10 + y);
        }
    }
    Thumbnail t = reduce_page(page, 2, 2);
    // Cells of 5 x 5; samples at (1, 1), (3, 4), (4, 2), (2, 3) inside each.
    auto at = [](int x, int y) { return x * 10 + y; };
    // 11 + 34 + 42 + 23 = 110, and the shift drops the remainder, giving 27. The thumbnail has no
    // padding, so its second row starts at byte 6.
    EXPECT_EQ(t.pixels[0], (at(1, 1) + at(3, 4) + at(4, 2) + at(2, 3)) >> 2);
    EXPECT_EQ(t.pixels[3], (at(6, 1) + at(8, 4) + at(9, 2) + at(7, 3)) >> 2);
    EXPECT_EQ(t.pixels[6], (at(1, 6) + at(3, 9) + at(4, 7) + at(2, 8)) >> 2);
}

} // namespace
} // namespace tovrel::test
