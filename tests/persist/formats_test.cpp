// The file formats of saving and loading: values with shared bodies, save
// files, the system file and read marks, slot names and seen names.
#include "persist/readmark_file_format.h"
#include "persist/save_file_format.h"
#include "persist/save_slots.h"
#include "persist/seen_names.h"
#include "persist/system_file_format.h"
#include "persist/value_codec.h"
#include "random_state.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// Most of these tests encode a state, decode it and compare, and then cut or alter the bytes to
// see what is refused. Encoding the decoded state again and comparing bytes covers fields that
// have no check of their own. Values own counted references to shared strings and arrays, so the
// tests that build them must keep the counts right. Save and system files are taken whole or not
// at all, while a cut read mark file still gives up its complete records.
TEST(SlotNames, NumbersNameTheirFiles) {
    // Slots up to 9999 are written as four digits, and 10001 and -1 both mean the last save. The
    // others step back through a ring of eight files: quick_num - (slot - 10003), modulo 8. For
    // 10010 and 6 that is 6 - 7 = -1, which wraps to 7; for 10011 and 3 it is -5, which wraps to
    // 3.
    struct Case {
        int32_t slot, quick_num;
        const char* file;
    } cases[] = {
        {0, 0, "tovrel_0000.sav"},       {37, 0, "tovrel_0037.sav"},
        {9999, 0, "tovrel_9999.sav"},    {10001, 5, "tovrel_last.sav"},
        {-1, 5, "tovrel_last.sav"},      {10011, 3, "tovrel_quick3.sav"},
        {10012, 3, "tovrel_quick2.sav"}, {10012, 0, "tovrel_quick7.sav"},
        {10003, 6, "tovrel_quick6.sav"}, {10010, 6, "tovrel_quick7.sav"},
        {10000, 0, "tovrel_quick3.sav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slot_file_name(c.slot, c.quick_num), c.file) << c.slot << " " << c.quick_num;
    }
}

TEST(SavedValues, TwoVariablesOfOneArrayShareOneArrayAgain) {
    ArrayRecord* a = new_array(ValueKind::StringArray, 3, 1, 1);
    // The new array already holds a string in each element, so the old one is released before its
    // pointer is overwritten.
    release_string(a->elements()[1].s);
    a->elements()[1].s = new_string("shared text");
    OwnedValues list;
    Value x = array_value(a);
    x.hash = 1;
    Value y = x;
    y.hash = 2;
    // Copying a Value copies only the pointer. Without this count, x and y would own one reference
    // between them and it would be released twice.
    retain(y);
    Value s = string_value(a->elements()[1].s);
    // The element keeps its own reference, so the variable s needs one more.
    ++s.s->refs;
    list.push(x);
    list.push(y);
    list.push(s);
    const std::vector<Value>* lists[] = {&list.values()};
    EncodedValues enc = encode_values(lists);
    // The array (24 + 4 x 3), the shared string (12 + 12) once, two empty ones.
    EXPECT_EQ(enc.block.size(), 36u + 24u + 2 * 13u);

    ValueDecoder decoder(enc.block);
    OwnedValues back;
    ASSERT_TRUE(decoder.decode(enc.records, 3, StorageClass::Global, back));
    // An ASSERT, because the checks below read the value as an array.
    ASSERT_EQ(back[0].kind, ValueKind::StringArray);
    // The pointers are compared, not the contents: two equal copies would fail here.
    EXPECT_EQ(back[0].a, back[1].a);
    EXPECT_EQ(back[0].a->elements()[1].s, back[2].s);
    EXPECT_EQ(back[2].s->text(), "shared text");
    EXPECT_EQ(back[0].a->elements()[0].s->text(), "");
}

TEST(SaveFiles, SaveLoadAndSaveAgainGiveTheSameBytes) {
    std::mt19937 rng(19);
    for (int round = 0; round < 40; ++round) {
        SaveSnapshot s = random_snapshot(rng, 1 + rng() % 60);
        Thumbnail t;
        // Odd rounds carry a picture of 4 x 3 pixels at three bytes each, 36 in all; even rounds
        // carry none.
        if (round % 2) {
            t = {4, 3, std::vector<uint8_t>(36, static_cast<uint8_t>(round))};
        }
        std::vector<uint8_t> first = encode_save_file(s, t);
        std::optional<LoadedSave> loaded = decode_save_file(first);
        ASSERT_TRUE(loaded) << round;
        EXPECT_EQ(loaded->state.frames, s.frames);
        EXPECT_EQ(loaded->state.sound, s.sound);
        EXPECT_EQ(loaded->state.log, s.log);
        // The variable lists are compared only here. Equal bytes also mean that bodies shared
        // before saving are still shared after loading.
        EXPECT_EQ(encode_save_file(loaded->state, loaded->thumbnail), first) << round;
    }
}

TEST(SaveFiles, EveryCutOfAFileIsRefused) {
    std::mt19937 rng(7);
    SaveSnapshot s = random_snapshot(rng, 20);
    std::vector<uint8_t> bytes = encode_save_file(s, Thumbnail{2, 2, std::vector<uint8_t>(12, 9)});
    // Tries each of the last 400 lengths. The file must be at least 400 bytes long, or the
    // unsigned start wraps round and the loop checks nothing.
    for (size_t cut = bytes.size() - 400; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(decode_save_file(std::span(bytes).first(cut))) << cut;
    }
    // Short cuts are tried too, the last one ending a single byte before the head is complete.
    for (size_t cut : {size_t(0), size_t(15), size_t(143), kSaveHeadBytes - 1}) {
        EXPECT_FALSE(decode_save_file(std::span(bytes).first(cut))) << cut;
    }
    bytes[15] = 'x'; // the signature's NUL
    EXPECT_FALSE(decode_save_file(bytes));
}

TEST(SystemFile, EternalsAndSeenNamesComeBack) {
    std::mt19937 rng(3);
    std::vector<Value> pool;
    OwnedValues eternals;
    fill_random_list(rng, pool, eternals, StorageClass::Eternal, 50);
    // fill_random_list leaves a reference of its own in the pool for each entry, and these must be
    // given back. The values in eternals keep theirs.
    for (Value& v : pool) {
        release(v);
    }
    SeenTable seen{};
    seen[0] = 77;
    seen[9999] = 5;
    std::vector<uint8_t> bytes = encode_system_file(seen, eternals.values());
    std::optional<LoadedSystemFile> back = decode_system_file(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seen, seen);
    EXPECT_EQ(encode_system_file(back->seen, back->eternals.values()), bytes);
    // One byte short at the end, and one byte short of a full head.
    EXPECT_FALSE(decode_system_file(std::span(bytes).first(bytes.size() - 1)));
    EXPECT_FALSE(decode_system_file(std::span(bytes).first(kSystemHeadBytes - 1)));
}

TEST(ReadMarks, AFileCutInsideARecordKeepsTheCompleteOnesBefore) {
    ReadMarkRecord a{"A.TVO", 9, std::vector<uint8_t>(18, 0x5A)};
    ReadMarkRecord b{"B.TVO", 100, std::vector<uint8_t>(29, 0x11)};
    const ReadMarkRecord* records[] = {&a, &b};
    std::vector<uint8_t> bytes = encode_readmark_file(records);
    ASSERT_EQ(bytes.size(), 2 * kReadMarkHeadBytes + 18 + 29);
    // A cut is complete when it falls exactly between records, even if records are missing after
    // it, so an empty file is complete with none. A cut inside a record drops that record and
    // clears the flag, but keeps those before it.
    struct Case {
        size_t cut, whole;
        bool complete;
    } cases[] = {{bytes.size(), 2, true},
                 {bytes.size() - 1, 1, false},
                 {kReadMarkHeadBytes + 18 + 100, 1, false},
                 {kReadMarkHeadBytes + 18, 1, true},
                 {kReadMarkHeadBytes + 3, 0, false},
                 {0, 0, true}};
    for (const Case& c : cases) {
        LoadedReadMarks back = decode_readmark_file(std::span(bytes).first(c.cut));
        // An ASSERT, so that records[0] below is read only when it is there.
        ASSERT_EQ(back.records.size(), c.whole) << c.cut;
        EXPECT_EQ(back.complete, c.complete) << c.cut;
        if (c.whole >= 1) {
            EXPECT_EQ(back.records[0]->name, "A.TVO");
            EXPECT_EQ(back.records[0]->count, 9u);
            EXPECT_EQ(back.records[0]->bitmap, a.bitmap);
        }
    }
}

TEST(SeenNames, ANameInCapitalsWithAnotherExtensionIsTheSameEntry) {
    SeenTable seen{};
    EXPECT_TRUE(seen_register(seen, "ev_01a.png"));
    // Registering a name already in the table succeeds as well, without using a second entry.
    EXPECT_TRUE(seen_register(seen, "EV_01A.BMP"));
    // An entry of 0 is a free one, so the nonzero entries are the names held.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](uint32_t h) { return h != 0; }), 1);
    EXPECT_TRUE(seen_check(seen, "Ev_01A"));
    EXPECT_FALSE(seen_check(seen, "ev_02"));
    SeenTable full;
    // With every entry nonzero there is no free place left, and registering a new name must report
    // failure.
    full.fill(1);
    EXPECT_FALSE(seen_register(full, "new"));
}

} // namespace
} // namespace tovrel::test
