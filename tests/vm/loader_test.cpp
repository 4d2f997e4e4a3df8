#include "vm_fixture.h"

namespace tovrel::test {
namespace {

class LoaderTest : public VmTest {};

const char* kAnswer = ".entry $main@GLOBAL\n.readmarks %d\n.function $main@GLOBAL\npush %d\nret\n";

std::string answer_source(int value, int read_marks = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, kAnswer, read_marks, value);
    return buffer;
}

TEST_F(LoaderTest, NamesNormaliseToOneObject) {
    write_script("scene01", answer_source(1));
    ScriptObject* a = load_script_object(vm, "scene01");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "SCENE01.TVO");
    EXPECT_EQ(a->name_hash, name_hash("SCENE01.TVO"));
    EXPECT_EQ(load_script_object(vm, "SCENE01.tvo"), a);
    EXPECT_EQ(load_script_object(vm, "data\\scene01.txt"), a);
    EXPECT_EQ(vm.objects.size(), 1u);
    EXPECT_NE(a->file_time, 0u);

    std::string long_name(140, 'a');
    EXPECT_EQ(normalize_script_name(vm, long_name).size(), 127u);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("が長すぎます127文字以内にしてください。"), std::string::npos);
}

TEST_F(LoaderTest, EverySignatureByteMatters) {
    AsmResult r = assemble({{"s.tvs", answer_source(1)}});
    for (bool scrambled : {false, true}) {
        std::string good = encode_tvo(r.image, scrambled);
        TvoImage image;
        ASSERT_EQ(decode_tvo(good, image), TvoError::None);
        for (size_t i = 0; i < 16; ++i) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ 0x20);
            EXPECT_EQ(decode_tvo(bad, image), TvoError::BadSignature) << "byte " << i;
        }
        for (size_t cut : std::vector<size_t>{15, 20, 30, good.size() - 1}) {
            EXPECT_EQ(decode_tvo(good.substr(0, cut), image), TvoError::Truncated) << cut;
        }
    }
}

TEST_F(LoaderTest, ReadMarkCountsMustFitTheFile) {
    AsmResult r = assemble({{"s.tvs", answer_source(1)}});
    struct Case {
        uint32_t marks;
        TvoError want;
    };
    const Case cases[] = {{0, TvoError::None},
                          {kReadMarksAnyFile, TvoError::None},
                          {kReadMarksAnyFile + 1, TvoError::TooManyReadMarks},
                          {0xFFFFFFF8u, TvoError::TooManyReadMarks}};
    for (const Case& c : cases) {
        r.image.read_marks = c.marks;
        TvoImage image;
        EXPECT_EQ(decode_tvo(encode_tvo(r.image, false), image), c.want) << c.marks;
    }
    // A count past the fixed allowance fits when the file holds as many bytes
    // as the bitmap would.
    r.image.read_marks = kReadMarksAnyFile * 2;
    r.image.code.resize(kReadMarksAnyFile / 4);
    TvoImage image;
    EXPECT_EQ(decode_tvo(encode_tvo(r.image, false), image), TvoError::None);
}

TEST_F(LoaderTest, ScrambledTwinRunsTheSame) {
    write_script("plain", answer_source(7));
    write_script("twin", answer_source(7), true);
    ScriptObject* plain = load_script_object(vm, "plain");
    ScriptObject* twin = load_script_object(vm, "twin");
    EXPECT_EQ(plain->code(), twin->code());
    std::string raw = read_file(dir / "scenario/twin.tvo");
    EXPECT_EQ(raw.substr(0, 16), std::string("TovrelObjX1.000\0", 16));
    auto entry = entry_of(vm, *twin, "twin");
    ASSERT_TRUE(entry);
    thread0();
    start_thread_at(*vm.threads[0], *entry, {});
    run_thread(vm, *vm.threads[0]);
    EXPECT_EQ(top_of(*vm.threads[0]).i, 7);
}

TEST_F(LoaderTest, ChangedLooseFileIsReloadedInPlace) {
    auto path = write_script("scene", answer_source(1));
    ScriptObject* first = load_script_object(vm, "scene");
    EXPECT_EQ(run("$main@GLOBAL").i, 1);

    // Same time stamp: the loaded object is kept even though the bytes differ.
    auto stamp = std::filesystem::last_write_time(path);
    write_script("scene", answer_source(2));
    std::filesystem::last_write_time(path, stamp);
    EXPECT_EQ(load_script_object(vm, "scene"), first);
    EXPECT_EQ(run("$main@GLOBAL").i, 1);

    shift_write_time(path, 3);
    EXPECT_EQ(load_script_object(vm, "scene"), first) << "the same object, refilled";
    EXPECT_EQ(run("$main@GLOBAL").i, 2);
    EXPECT_EQ(vm.objects.size(), 1u);
}

// A call site in another file that resolved the old function finds the new
// one: the reloaded code has it at another offset. A file that is gone keeps
// its code, without a box.
TEST_F(LoaderTest, ChangedScriptsReloadAndCallSitesFollowThem) {
    write_script("caller", ".function $main@GLOBAL\ncall $lib@GLOBAL 0\nret\n");
    auto lib = write_script("lib", ".function $lib@GLOBAL\npush 1\nret\n");
    auto gone = write_script("gone", ".function $gone@GLOBAL\npush 5\nret\n");
    load_script_object(vm, "caller");
    load_script_object(vm, "lib");
    load_script_object(vm, "gone");
    std::filesystem::remove(gone);
    EXPECT_EQ(run("$main@GLOBAL").i, 1);
    write_script("lib", ".function $pad@GLOBAL\npush 7\npush 8\npush 9\nret\n"
                        ".function $lib@GLOBAL\npush 2\nret\n");
    shift_write_time(lib, 3);
    reload_changed_scripts(vm);
    EXPECT_EQ(vm.objects.size(), 3u);
    EXPECT_EQ(run("$main@GLOBAL").i, 2);
    EXPECT_EQ(run("$gone@GLOBAL").i, 5);
    EXPECT_TRUE(platform.boxes().empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(LoaderTest, ReadMarkRecordsFollowTheCount) {
    auto marks_of = [&](const char* name) -> ReadMarkRecord* {
        for (auto& r : vm.read_marks) {
            if (r->name == name) {
                return r.get();
            }
        }
        return nullptr;
    };
    auto path = write_script("story", answer_source(1, 20));
    ScriptObject* story = load_script_object(vm, "story");
    ReadMarkRecord* record = marks_of("STORY.TVO");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(story->read_marks, record);
    EXPECT_EQ(record->bitmap.size(), 3u + 16u);
    record->bitmap[0] = 0x05;

    write_script("story", answer_source(1, 20));
    shift_write_time(path, 2);
    load_script_object(vm, "story");
    ASSERT_EQ(marks_of("STORY.TVO"), record) << "same count keeps the marks";
    EXPECT_EQ(record->bitmap[0], 0x05);

    write_script("story", answer_source(1, 30));
    shift_write_time(path, 4);
    load_script_object(vm, "story");
    ASSERT_NE(marks_of("STORY.TVO"), nullptr);
    EXPECT_EQ(marks_of("STORY.TVO")->count, 30u);
    EXPECT_EQ(marks_of("STORY.TVO")->bitmap[0], 0) << "a changed count starts unread";

    write_script("story", answer_source(1, 0));
    shift_write_time(path, 6);
    load_script_object(vm, "story");
    EXPECT_EQ(marks_of("STORY.TVO"), nullptr) << "count 0 removes the record";
    EXPECT_EQ(story->read_marks, nullptr);

    write_script("lib", answer_source(1, 0));
    load_script_object(vm, "lib");
    EXPECT_EQ(vm.read_marks.size(), 0u);
}

TEST_F(LoaderTest, FileWithoutEntryIsReported) {
    ScriptObject* object = load("noentry", ".function $x@GLOBAL\nret\n");
    EXPECT_FALSE(entry_of(vm, *object, "start.tvs"));
    EXPECT_EQ(reports, std::vector<std::string>{"[start.tvs]実行関数が設定されていません。"});
}

TEST_F(LoaderTest, FailedLoadAsksAgainAndRetrySucceeds) {
    int asked = 0;
    boxes.before_screen_handoff = [&] {
        if (++asked == 2) {
            write_script("late", answer_source(3));
        }
    };
    write_file(dir / "scenario/late.tvo", "TovrelObjV1.00"); // short and wrong
    platform.queue_answer(BoxAnswer::Retry);
    platform.queue_answer(BoxAnswer::Retry);
    ScriptObject* object = load_script_object(vm, "late");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(platform.boxes().size(), 2u);
    EXPECT_EQ(platform.boxes()[0].text, "TovrelObj : ファイル [late] の読み込みで失敗しました");
    EXPECT_EQ(vm.objects.size(), 1u);
    EXPECT_EQ(run("$main@GLOBAL").i, 3);
}

using LoaderDeathTest = LoaderTest;

TEST_F(LoaderDeathTest, MissingScriptCancelledEndsTheProgram) {
    HeadlessPlatform logging(stderr);
    MessageBoxes b(logging);
    Vm other(storage, b);
    EXPECT_EXIT(load_script_object(other, "nowhere"), ::testing::ExitedWithCode(255),
                "box retry .*TovrelObj : ファイル \\[nowhere\\] の読み込みで失敗しました");
}

} // namespace
} // namespace tovrel::test
