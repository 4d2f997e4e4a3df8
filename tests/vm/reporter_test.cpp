#include "base/text_format.h"
#include "general_fixture.h"
#include "storage/archive_writer.h"
#include "vm/debug_log.h"
#include "vm/editor_launch.h"
#include "vm/reporter.h"
#include "vm/syscall_catalogue.h"
#include "vm/watch_list.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tovrel::test {
namespace {

// $d0 calls $d1 ... calls $d4, which reports from line 50.
constexpr const char* kNested = R"(.readmarks 64
.function $d0@GLOBAL
    line 10
    call $d1@GLOBAL 0
    ret
.function $d1@GLOBAL
    line 20
    call $d2@GLOBAL 0
    ret
.function $d2@GLOBAL
    line 30
    call $d3@GLOBAL 0
    ret
.function $d3@GLOBAL
    line 40
    call $d4@GLOBAL 0
    ret
.function $d4@GLOBAL
    line 50
    push 0
    sys rand_int 1
    ret
)";

constexpr const char* kMessage = "乱数の種に０が指定されました。";

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReporterTest : public GeneralCallsTest {
  protected:
    void SetUp() override {
        GeneralCallsTest::SetUp();
        vm.debug.settings.log_folder = dir.path();
        boxes.caption = sjis_text("ゲーム");
    }
};

TEST_F(ReporterTest, LocationFormsByDepth) {
    debug_mode();
    load("nest", kNested);
    const std::pair<const char*, std::string> kCases[] = {
        {"$d4@GLOBAL", std::string("NEST.TVO(50) : ") + kMessage},
        {"$d3@GLOBAL", std::string("NEST.TVO(40).NEST.TVO(50) : ") + kMessage},
        {"$d2@GLOBAL", std::string("NEST.TVO(30).NEST.TVO(40).NEST.TVO(50) : ") + kMessage},
        {"$d1@GLOBAL",
         std::string("NEST.TVO(20).NEST.TVO(30).NEST.TVO(40).NEST.TVO(50) : \n") + kMessage},
        {"$d0@GLOBAL",
         std::string("NEST.TVO(20).NEST.TVO(30).NEST.TVO(40).NEST.TVO(50) : \n") + kMessage},
    };
    for (const auto& [function, expected] : kCases) {
        SCOPED_TRACE(function);
        platform.queue_answer(BoxAnswer::Retry);
        size_t before = platform.boxes().size();
        run(function);
        ASSERT_EQ(platform.boxes().size(), before + 1);
        const auto& box = platform.boxes().back();
        EXPECT_EQ(box.kind, BoxKind::ErrorRetry);
        EXPECT_EQ(box.caption, "ゲーム");
        EXPECT_EQ(box.text, expected);
        EXPECT_EQ(platform.clipboard(), expected);
    }
    // Without a running script the message stands alone.
    EXPECT_EQ(locate_message(vm, "x"), "x");
}

TEST_F(ReporterTest, DebugLogGetsOneDatedLinePerReport) {
    debug_mode();
    load("nest", kNested);
    platform.queue_answer(BoxAnswer::Retry);
    run("$d4@GLOBAL");
    platform.queue_answer(BoxAnswer::Retry);
    eval("spush \"日本\"\npush 3\nsys.void message_box_error 2\nspush \"out\"\nsys debugout 1");
    std::string expected = "260304_0905 NEST.TVO(50) : " + std::string(kMessage) +
                           "\n260304_0905 3 日本 \n260304_0905 out \n";
    EXPECT_EQ(to_utf8_or_raw(read_file(dir.path() / "debugout.log")), expected);
}

TEST_F(ReporterTest, AnUnknownCallKnownToTheCatalogueIsNamedInTheLogOnly) {
    debug_mode();
    platform.queue_answer(BoxAnswer::Retry);
    platform.queue_answer(BoxAnswer::Retry);
    eval("sys.void maj_deal_by_luck 0\nsys.void {0x12345678} 0");
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08X", syscall_hash("maj_deal_by_luck"));
    ASSERT_EQ(platform.boxes().size(), 2u);
    EXPECT_TRUE(platform.boxes()[0].text.ends_with(") : 組み込み関数[" + std::string(hash) +
                                                   "]は定義されていません"))
        << "the box keeps the system's text: " << platform.boxes()[0].text;
    std::string log = to_utf8_or_raw(read_file(dir.path() / "debugout.log"));
    EXPECT_NE(log.find("]は定義されていません\n260304_0905 system call [" + std::string(hash) +
                       "] is maj_deal_by_luck, which this runtime does not provide yet\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("system call [12345678]"), std::string::npos) << log;
}

TEST_F(ReporterTest, ProductModeIsSilentButAForcedReportShows) {
    load("nest", kNested);
    run("$d4@GLOBAL");
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(platform.boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "debugout.log"));
    eval("push 1\nsys.void message_box_error 1\nsys debugout 0");
    EXPECT_TRUE(platform.script_boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "debugout.log"));

    // A missing function is shown even so, and switches to debug mode.
    platform.queue_answer(BoxAnswer::Retry);
    load("late", ".function $late@GLOBAL\npush 7\nret\n");
    vm.forced_reporting = true;
    report(vm, "x");
    ASSERT_EQ(platform.boxes().size(), 1u);
    EXPECT_EQ(platform.boxes()[0].kind, BoxKind::ErrorRetry);
    EXPECT_TRUE(vm.debug.settings.debug_mode);
}

TEST_F(ReporterTest, CancelEndsTheProgram) {
    debug_mode();
    load("nest", kNested);
    EXPECT_EXIT(run("$d4@GLOBAL"), ::testing::ExitedWithCode(255), "");
}

struct BoxCase {
    const char* call;
    BoxIcon icon;
    BoxButtons buttons;
    BoxAnswer answer;
    int32_t result;
    int32_t product_result; // -1: shown in product mode too
};

TEST_F(ReporterTest, MessageBoxFamily) {
    const BoxCase kCases[] = {
        {"message_box", BoxIcon::None, BoxButtons::Ok, BoxAnswer::Ok, 0, -1},
        {"message_box_ok_cancel", BoxIcon::None, BoxButtons::OkCancel, BoxAnswer::Ok, 1, -1},
        {"message_box_yes_no", BoxIcon::None, BoxButtons::YesNo, BoxAnswer::No, 0, -1},
        {"message_box_retry_cancel", BoxIcon::None, BoxButtons::RetryCancel, BoxAnswer::Retry, 1,
         -1},
        {"message_box_warning", BoxIcon::Warning, BoxButtons::Ok, BoxAnswer::Ok, 0, -1},
        {"message_box_warning_ok_cancel", BoxIcon::Warning, BoxButtons::OkCancel, BoxAnswer::Cancel,
         0, -1},
        {"message_box_warning_yes_no", BoxIcon::Warning, BoxButtons::YesNo, BoxAnswer::Yes, 1, -1},
        {"message_box_question", BoxIcon::Question, BoxButtons::Ok, BoxAnswer::Ok, 0, -1},
        {"message_box_question_ok_cancel", BoxIcon::Question, BoxButtons::OkCancel, BoxAnswer::Ok,
         1, -1},
        {"message_box_question_yes_no", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes, 1,
         -1},
        {"message_box_question_retry_cancel", BoxIcon::Question, BoxButtons::RetryCancel,
         BoxAnswer::Cancel, 0, -1},
        {"message_box_error", BoxIcon::Error, BoxButtons::Ok, BoxAnswer::Ok, 0, 0},
        {"message_box_error_ok_cancel", BoxIcon::Error, BoxButtons::OkCancel, BoxAnswer::Cancel, 0,
         1},
        {"message_box_error_yes_no", BoxIcon::Error, BoxButtons::YesNo, BoxAnswer::No, 0, 1},
        {"message_box_error_retry_cancel", BoxIcon::Error, BoxButtons::RetryCancel,
         BoxAnswer::Cancel, 0, 1},
    };
    int presented = 0;
    vm.debug.hooks.present_frame = [&] { ++presented; };
    const std::string args = "fpush 0.5\nspush \"漢字\"\npush 7\n";
    for (bool debug : {false, true}) {
        vm.debug.settings.debug_mode = debug;
        for (const BoxCase& c : kCases) {
            SCOPED_TRACE(std::string(c.call) + (debug ? " debug" : " product"));
            size_t before = platform.script_boxes().size();
            platform.queue_answer(c.answer);
            Seen r = eval(args + "sys " + c.call + " 3");
            if (!debug && c.product_result >= 0) {
                EXPECT_EQ(r.i, c.product_result);
                EXPECT_EQ(platform.script_boxes().size(), before);
                platform.script_box(BoxIcon::None, BoxButtons::Ok, "", ""); // takes the answer
                continue;
            }
            EXPECT_EQ(r.i, c.result);
            ASSERT_EQ(platform.script_boxes().size(), before + 1);
            const auto& box = platform.script_boxes()[before];
            EXPECT_EQ(box.icon, c.icon);
            EXPECT_EQ(box.buttons, c.buttons);
            EXPECT_EQ(box.text, "7 漢字 0.500000 ");
            EXPECT_EQ(box.caption, "ゲーム");
        }
    }
    EXPECT_EQ(platform.clipboard(), "7 漢字 0.500000 ");
    EXPECT_EQ(presented, 11 + 15);
}

TEST_F(ReporterTest, ClipboardAppendIsOneShotAndBounded) {
    platform.set_clipboard_text("前");
    boxes.append_to_clipboard = true;
    show_information(boxes, sjis_text("後"));
    EXPECT_EQ(platform.clipboard(), "前後");
    show_information(boxes, sjis_text("次"));
    EXPECT_EQ(platform.clipboard(), "次");
    boxes.append_to_clipboard = true;
    show_information(boxes, std::string(5000, 'x'));
    EXPECT_EQ(platform.clipboard(), "次" + std::string(kClipboardAppendLimit - 2, 'x'));
}

TEST(EditorCommand, ExpandsIntoArgumentsWithoutAShell) {
    struct Case {
        const char* label;
        const char* command;
        const char* path;
        std::vector<std::string> argv;
    };
    const Case kCases[] = {
        {"plain", "ed +%line% %fn%", "/g/a.txt", {"ed", "+12", "/g/a.txt"}},
        {"quoted mark",
         "\"/opt/my ed/ed\" -n%line% \"%fn%\"",
         "/g/my file.txt",
         {"/opt/my ed/ed", "-n12", "/g/my file.txt"}},
        {"quotes in path", "ed '%fn%'", "/g/it's \"x\".txt", {"ed", "/g/it's \"x\".txt"}},
        {"shell text stays text",
         "ed %fn%",
         "/g/a;rm -rf $HOME`x`.txt",
         {"ed", "/g/a;rm -rf $HOME`x`.txt"}},
        {"mark inside path is not replaced",
         "ed %fn% %line%",
         "/g/%line%.txt",
         {"ed", "/g/%line%.txt", "12"}},
        {"only the first of each",
         "ed %fn% %fn% %line% %line%",
         "/p",
         {"ed", "/p", "%fn%", "12", "%line%"}},
        {"escapes", "ed\\ it a\\\"b %fn%", "/p", {"ed it", "a\"b", "/p"}},
        {"blanks collapse", "  ed \t %fn%  ", "/p", {"ed", "/p"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(expand_editor_command(c.command, c.path, 12), c.argv);
    }
    EXPECT_EQ(compiler_command("TovrelCompile", "/g/src/my game.txt"),
              (std::vector<std::string>{"TovrelCompile", "/f", "/t", "/d", "/txt",
                                        "/s/g/src/my game.txt"}));
}

TEST_F(ReporterTest, ErrorsOpenTheSourceBesideTheGroupFolder) {
    debug_mode();
    vm.debug.settings.tools_allowed = true;
    vm.debug.settings.editor = sjis_text("ed +%line% \"%fn%\"");
    load("nest", kNested);
    dir.write("Nest.txt", "source");
    platform.queue_answer(BoxAnswer::Retry);
    run("$d4@GLOBAL");
    ASSERT_EQ(platform.programs().size(), 1u);
    EXPECT_EQ(platform.programs()[0].argv,
              (std::vector<std::string>{"ed", "+50", (dir.path() / "Nest.txt").string()}));

    // A library without read marks called from a story file: the story line too.
    load("lib", ".function $libf@GLOBAL\nline 7\npush 0\nsys rand_int 1\nret\n");
    load("story", ".readmarks 4\n.function $story@GLOBAL\nline 3\ncall $libf@GLOBAL 0\nret\n");
    platform.queue_answer(BoxAnswer::Retry);
    run("$story@GLOBAL");
    ASSERT_EQ(platform.programs().size(), 3u);
    EXPECT_EQ(platform.programs()[1].argv[1], "+7");
    EXPECT_EQ(platform.programs()[1].argv[2], (dir.path() / "lib.tvs").string());
    EXPECT_EQ(platform.programs()[2].argv[1], "+3");

    // No editor, or the setting off: nothing starts.
    vm.debug.settings.auto_open_error_line = false;
    platform.queue_answer(BoxAnswer::Retry);
    run("$d4@GLOBAL");
    EXPECT_EQ(platform.programs().size(), 3u);

    EXPECT_TRUE(compile_dropped_file(vm, dir.path() / "sub dir" / "a.txt"));
    ASSERT_EQ(platform.programs().size(), 4u);
    EXPECT_EQ(platform.programs()[3].folder, (dir.path() / "sub dir").string());
    EXPECT_EQ(platform.programs()[3].argv[0], "TovrelCompile");
}

TEST_F(ReporterTest, ToolsTheGameWasNotAllowedOnlyGoToTheLog) {
    debug_mode();
    vm.debug.settings.editor = sjis_text("ed \"%fn%\" '+%line%'");
    load("nest", kNested);
    dir.write("Nest.txt", "source");
    platform.queue_answer(BoxAnswer::Retry);
    run("$d4@GLOBAL");
    EXPECT_FALSE(compile_dropped_file(vm, dir.path() / "a\"b.txt"));
    EXPECT_TRUE(platform.programs().empty());
    std::string log = read_file(dir.path() / "debugout.log");
    std::string path = (dir.path() / "Nest.txt").string();
    EXPECT_NE(log.find(std::string(kToolRefusedLog) + "\"ed\" \"" + path + "\" \"+50\"\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string(kToolRefusedLog) +
                       "\"TovrelCompile\" \"/f\" \"/t\" \"/d\" "
                       "\"/txt\" \"/s" +
                       dir.path().string() + "/a\\\"b.txt\"\n"),
              std::string::npos)
        << log;
}

TEST_F(ReporterTest, ArchivedScriptsHaveTheirSourcesBesideTheArchive) {
    TempDir staging;
    AsmResult r = assemble({{"arch.tvs", ".function $a@GLOBAL\nret\n"}});
    ASSERT_EQ(r.error, "");
    std::vector<ArchiveSource> sources = {{resource_key("arch.tvo"), "arch.tvo",
                                           staging.write("arch.tvo", encode_tvo(r.image, false))}};
    ASSERT_EQ(write_archive(dir.path() / "scenario.arc", 2, sources), "");
    ScriptObject* object = load_script_object(vm, "arch");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(source_path_of(vm, *object), dir.path() / "ARCH.tvs") << "missing: still named";
    dir.write("Arch.TXT", "");
    EXPECT_EQ(source_path_of(vm, *object), dir.path() / "Arch.TXT");
}

TEST_F(ReporterTest, WatchListText) {
    eval("push 5\nset.pop #e\nfpush 1.5\nfset.pop @f:float\nspush \"字\"\nsset.pop @s@GAME:str\n"
         "push 1\nsys int_array_create 1\niaset.pop @a:int[]");
    EXPECT_EQ(watch_text(vm, "#e  @f @s@GAME @a @missing _local %t x"),
              sjis_text("5 1.500000e+00 \"字\" ??? ??? "));

    std::vector<std::string> shown;
    vm.debug.hooks.set_status_text = [&](std::string_view t) { shown.emplace_back(t); };
    vm.debug.settings.watch_list = "#e";
    refresh_watch(vm);
    EXPECT_TRUE(shown.empty()) << "product mode";
    debug_mode();
    refresh_watch(vm);
    refresh_watch(vm);
    EXPECT_EQ(shown.size(), 1u) << "at most every 10 ms";
    platform.sleep_ms(10);
    refresh_watch(vm);
    EXPECT_EQ(shown, (std::vector<std::string>{"5 ", "5 "}));
}

} // namespace
} // namespace tovrel::test
