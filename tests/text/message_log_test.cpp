// The message log's entries, its page boundaries and walks, the control
// records' fields and the line-voice table.
#include "text/control_record.h"
#include "text/line_voices.h"
#include "text/message_log.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// Entries from a compact list: "\x" is a record, anything else a text. The
// offset of each entry, in order.
std::vector<int32_t> fill(MessageLog& log, const std::vector<std::string>& entries) {
    // The backslash is taken off because append_record_entry puts it back, so an entry takes its
    // listed size plus 3 bytes in either case.
    for (const std::string& e : entries) {
        if (e[0] == '\\') {
            append_record_entry(log, e.substr(1));
        } else {
            append_text_entry(log, e);
        }
    }
    std::vector<int32_t> offsets(entries.size());
    int32_t end = kLogEnd;
    // The newest entry ends at kLogEnd and older ones lie below it, so the offsets are worked out
    // from the last entry backwards. They hold only until something more is appended, which moves
    // these entries down.
    for (size_t k = entries.size(); k-- > 0;) {
        end -= static_cast<int32_t>(entries[k].size()) + 3;
        offsets[k] = end;
    }
    return offsets;
}

TEST(MessageLog, EntriesEndAtTheEndWithTheirLengths) {
    MessageLog log;
    fill(log, {"ab", "\\w"});
    // An entry closes with its whole length in two bytes, low byte first. \"\\w\" takes 2 + 3 = 5
    // bytes, so \"ab\" before it ends at kLogEnd - 5 and starts at kLogEnd - 10.
    EXPECT_EQ(log.bytes[kLogEnd - 2], 5);
    EXPECT_EQ(log.bytes[kLogEnd - 1], 0);
    EXPECT_EQ(log_entry_at(log, kLogEnd - 5), "\\w");
    EXPECT_EQ(log_entry_at(log, kLogEnd - 10), "ab");
    EXPECT_EQ(log.bytes[kLogEnd - 7], 5) << "text length + 3";
}

TEST(MessageLog, PagesAreCountedAndWalkedInBothModes) {
    MessageLog log;
    auto at = fill(log, {"\\w", "一", "\\p", "\\n", "二", "\\w", "\\c0x000000000xffffffff", "\\w",
                         "三", "\\p", "\\n", "四"});
    // 0 w, 1 text, 2 p, 3 n, 4 text, 5 w, 6 c, 7 w, 8 text, 9 p, 10 n, 11 text
    EXPECT_EQ(page_count(log, PageMode::Clear), 2) << "the page without text is not counted";
    EXPECT_EQ(last_page_start(log, PageMode::Clear), at[7]);
    // In this mode a page also starts at the entry after a \"p\" record, here the \"n\" at index
    // 10, whereas Clear mode looks for \"w\" records.
    EXPECT_EQ(last_page_start(log, PageMode::PageWait), at[10]);
    EXPECT_EQ(prev_page(log, -1, PageMode::Clear), at[7]);
    EXPECT_EQ(prev_page(log, at[7], PageMode::Clear), at[0]) << "the text-less page is passed";
    EXPECT_EQ(prev_page(log, at[0], PageMode::Clear), at[0]) << "the oldest entry";
    EXPECT_EQ(prev_page(log, at[10], PageMode::PageWait), at[7]);
    EXPECT_EQ(prev_page(log, at[7], PageMode::PageWait), at[3]);
    EXPECT_EQ(next_page(log, at[0], PageMode::Clear), at[7]) << "a page without text is skipped";
    EXPECT_EQ(next_page(log, at[7], PageMode::Clear), at[7]) << "none after the last";
    EXPECT_EQ(next_page(log, at[0], PageMode::PageWait), at[3]);
    EXPECT_EQ(next_page(log, at[11], PageMode::Clear), at[11]) << "the last entry";
    // The four pages start at indices 0, 3, 7 and 10. The one at 5 holds only a colour record and
    // is passed over here too.
    EXPECT_EQ(page_count(log, PageMode::PageWait), 4);
}

TEST(MessageLog, TwoPagesSeparatedByAClearRecord) {
    MessageLog log;
    auto at = fill(log, {"\\w", "一", "\\w", "二"});
    EXPECT_EQ(page_count(log, PageMode::Clear), 2);
    EXPECT_EQ(last_page_start(log, PageMode::Clear), at[2]);
}

TEST(MessageLog, AnEmptyOrFullLogStillWalks) {
    MessageLog log;
    EXPECT_EQ(page_count(log, PageMode::Clear), 0);
    EXPECT_EQ(last_page_start(log, PageMode::Clear), kLogEnd);
    EXPECT_EQ(prev_page(log, -1, PageMode::Clear), kLogEnd);
    EXPECT_EQ(next_page(log, -1, PageMode::Clear), -1);
    // 5000 turns append 100000 bytes, more than the log holds, so the older pages have dropped out
    // by the end.
    for (int k = 0; k < 5000; ++k) {
        fill(log, {"\\w", "本文の行"});
    }
    // 2000 pages of 20 bytes fill the log; the oldest, at offset 0, lies below 3.
    EXPECT_EQ(page_count(log, PageMode::Clear), 1999);
    // A position outside the log comes back unchanged from both walks instead of being moved to a
    // valid entry.
    for (int32_t bad : {-5, 40001, 123456}) {
        EXPECT_EQ(next_page(log, bad, PageMode::Clear), bad);
        EXPECT_EQ(prev_page(log, bad, PageMode::Clear), bad);
    }
}

TEST(ControlRecord, FieldsAreEightHexDigitsInEitherCase) {
    std::string r = make_record('f', {20, -1, 25, 0}, "face");
    // A field is \"0x\" and eight digits, so field n, counted from 1, starts at character 1 + 10 *
    // (n - 1). The tail after four fields starts at 41.
    EXPECT_EQ(r, "f0x000000140xffffffff0x000000190x00000000face");
    EXPECT_EQ(record_field(r, 1), 20);
    EXPECT_EQ(record_field(r, 2), -1);
    EXPECT_EQ(record_field(r, 3), 25);
    EXPECT_EQ(record_tail(r, 4), "face");
    EXPECT_EQ(record_field("c0xABCDEF010x0", 1), int32_t(0xABCDEF01));
    // Field 2 would start at character 11, but the record has only 7.
    EXPECT_EQ(record_field("c0x0000", 2), 0) << "cut short";
}

TEST(LineVoices, VoicesGoToTheOpenPassageOrTheNextOne) {
    LineVoiceTable t;
    // With no passage open, the voice goes into the entry that the next open_line_voice takes.
    // That is why v1 becomes the main voice, v2 and v3 join it as further voices, and v4 lands in
    // entry 1 while the count is still 1.
    add_line_voice(t, "v1");
    open_line_voice(t, 40);
    add_line_voice(t, "v2");
    add_line_voice(t, "v3");
    close_line_voice(t, 90, 25);
    add_line_voice(t, "v4");
    ASSERT_EQ(line_voice_count(t), 1);
    const LineVoice* e = line_voice_at(t, 0);
    EXPECT_EQ(e->voice, "v1");
    EXPECT_EQ(e->more_voices, "v2,v3");
    EXPECT_EQ(e->y, 40);
    // The height runs from the opening y to the bottom of the closing line: 90 + 25 - 40 = 75.
    EXPECT_EQ(e->height, 75);
    EXPECT_EQ(line_voice_at(t, 1)->voice, "v4");
    EXPECT_EQ(line_voice_at(t, 20), nullptr);
    EXPECT_EQ(line_voice_at(t, -1), nullptr);
    for (int k = 0; k < 30; ++k) {
        open_line_voice(t, k);
    }
    EXPECT_EQ(line_voice_count(t), kLineVoiceEntries);
    clear_line_voices(t);
    EXPECT_EQ(line_voice_count(t), 0);
    // Clearing empties the entries but keeps them readable, so index 0 gives a blank entry and not
    // a null pointer.
    EXPECT_EQ(line_voice_at(t, 0)->voice, "");
}

} // namespace
} // namespace tovrel::test
