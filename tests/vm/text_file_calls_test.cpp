/*
 * Checks the general script calls: text files, the save dialog, opening addresses, desktop
 * queries, read marks and resource groups. Scripts run through eval() or sys() against a fake
 * platform, whose queued dialog answers and recorded boxes and addresses the tests inspect. Text
 * file tests keep the handle in the script global @h, so the reading position carries over from
 * one eval() to the next. Wrong use shows up as a line in reports, which is why many tests end by
 * checking that list.
 */
#include "base/text_format.h"
#include "general_fixture.h"
#include "storage/archive_writer.h"
#include "storage/name_hash.h"

#include <fstream>
#include <sstream>

namespace tovrel::test {
namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TextFileTest : public GeneralCallsTest {
  protected:
    // Opens the resource and stores the handle in @h.
    void open(const std::string& name) {
        eval(str(name) + "\nsys text_file_open 1\nset.pop @h");
        ASSERT_NE(global_int("@h"), 0);
    }
    // A script's @h is stored under the hash of "@h@GLOBAL". A variable that was never set gives
    // 0, which open() also treats as a failed open.
    int32_t global_int(const char* name) {
        Value* v = vm.globals.find(name_hash(std::string(name) + "@GLOBAL"));
        return v ? v->i : 0;
    }
    Seen read(const char* call) { return eval(std::string("load @h\nsys ") + call + " 1"); }
};

TEST_F(TextFileTest, ReadersFollowTheLineRules) {
    // Each line here carries one rule: comments after ; or //, an empty line, commas inside
    // quotes, a trailing comma, a line read in two ways, a line with just a tab, and a last line
    // without a line end.
    dir.write("data/table.dat", "10, 20 ; a comment\r\n"
                                "\r\n"
                                "  30 // another\n"
                                "\"quoted, \" , \"x\"\n"
                                "4,\n"
                                "last line, rest\n"
                                "\t\n"
                                "tail");
    register_group(storage, "data", false);
    open("table.dat");
    struct Step {
        const char* call;
        ValueKind kind;
        int32_t i;
        const char* text;
    };
    // The steps share one reading position, so their order matters. Commas split even inside
    // quotes: the fourth line gives the field "quoted with its opening quote, then a lone quote,
    // then x with both quotes removed. After "last line" is read as a field, the line reader
    // returns what is left behind the comma, with its leading space. Past the end, the readers
    // give 0 or empty text without a report.
    const Step kSteps[] = {
        {"text_file_read_int", ValueKind::Int, 10, ""},
        {"text_file_read_int", ValueKind::Int, 20, ""},
        {"text_file_read_int", ValueKind::Int, 30, ""}, // the empty line is skipped
        {"text_file_read_string", ValueKind::String, 0, "\"quoted"},
        {"text_file_read_string", ValueKind::String, 0, "\""}, // a lone quote stays
        {"text_file_read_string", ValueKind::String, 0, "x"},
        {"text_file_read_int", ValueKind::Int, 4, ""},
        {"text_file_read_int", ValueKind::Int, 0, ""}, // the trailing comma's blank
        {"text_file_read_string", ValueKind::String, 0, "last line"},
        {"text_file_read_line", ValueKind::String, 0, " rest"},
        {"text_file_read_line", ValueKind::String, 0, ""}, // a blank line, trimmed
        {"text_file_read_line", ValueKind::String, 0, "tail"},
        {"text_file_read_line", ValueKind::String, 0, ""},
        {"text_file_read_int", ValueKind::Int, 0, ""},
        {"text_file_read_string", ValueKind::String, 0, ""},
    };
    int n = 0;
    for (const Step& s : kSteps) {
        SCOPED_TRACE(std::to_string(n++) + " " + s.call);
        Seen r = read(s.call);
        EXPECT_EQ(r.kind, s.kind);
        if (s.kind == ValueKind::Int) {
            EXPECT_EQ(r.i, s.i);
        } else {
            EXPECT_EQ(r.text, s.text);
        }
    }
    EXPECT_EQ(eval("load @h\nsys text_file_close 1").i, 0);
    EXPECT_TRUE(reports.empty());
    // @h still holds the number of the closed file. Reading through it is reported, unlike reading
    // past the end of an open file.
    read("text_file_read_int");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "text_file_read_int : ハンドルが不正です");
}

TEST_F(TextFileTest, LongLinesAreReadIn511ByteParts) {
    dir.write("data/long.dat", std::string(600, 'a') + "\nb\n");
    register_group(storage, "data", false);
    open("long.dat");
    // 600 bytes come back as 511 and then 89. The line end after the second part is used up with
    // it, so the next read gives "b" and not an empty line.
    EXPECT_EQ(read("text_file_read_line").text, std::string(511, 'a'));
    EXPECT_EQ(read("text_file_read_line").text, std::string(89, 'a'));
    EXPECT_EQ(read("text_file_read_line").text, "b");
}

TEST_F(TextFileTest, CreateWritesTheChosenFile) {
    platform.set_desktop(dir.path().string());
    auto chosen = dir.path() / "out.txt";
    // The answer is queued before the script runs, because text_file_create asks for the file name
    // during the call.
    platform.queue_save_dialog({DialogOutcome::Chosen, chosen.string()});
    eval(str("log.txt") + "\nsys text_file_create 1\nset.pop @h");
    ASSERT_EQ(platform.save_dialogs().size(), 1u);
    const SaveDialogRequest& r = platform.save_dialogs()[0];
    EXPECT_EQ(r.title, "テキストの保存");
    EXPECT_EQ(r.filter_name, "TXT Files (*.TXT)");
    EXPECT_EQ(r.default_extension, "txt");
    EXPECT_EQ(r.folder, dir.path().string());
    EXPECT_EQ(r.file_name, "log.txt");
    // The text is pushed first and the handle last, which makes the handle argument 1. The value
    // form gives the handle back.
    EXPECT_EQ(eval(str("一行目") + "\nload @h\nsys text_file_write_line 2").i, global_int("@h"));
    eval(str("two") + "\nload @h\nsys.void text_file_write_line 2");
    EXPECT_FALSE(std::filesystem::exists(chosen)) << "written in place only when closed";
    eval("load @h\nsys.void text_file_close 1");
    // The UTF-8 literals of the test reach the file as Shift-JIS, each line closed by a single \n.
    EXPECT_EQ(read_file(chosen), sjis_text("一行目\ntwo\n"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(TextFileTest, CreateRefusesLongPathsAndReportsFailures) {
    // The 192 characters come on top of the folder's own path, which takes the whole path over the
    // limit.
    std::string long_path = (dir.path() / std::string(192, 'x')).string();
    platform.queue_save_dialog({DialogOutcome::Chosen, long_path});
    platform.queue_save_dialog({DialogOutcome::Failed, {}});
    platform.queue_save_dialog({DialogOutcome::Cancelled, {}});
    // The three turns use up the queued answers in order: too long, failed, cancelled. Write and
    // close follow even when the create was refused, and they must add no report for the handle it
    // left in @h.
    for (int k = 0; k < 3; ++k) {
        eval(str("cancel.txt") + "\nsys text_file_create 1\nset.pop @h");
        eval(str("x") + "\nload @h\nsys.void text_file_write_line 2\nload @h\n"
                        "sys.void text_file_close 1");
    }
    // Two boxes for three turns: cancelling is not an error and shows none.
    ASSERT_EQ(platform.boxes().size(), 2u);
    EXPECT_EQ(platform.boxes()[0].text, "ファイル名が長すぎます");
    EXPECT_EQ(platform.boxes()[1].text, "エラーです");
    EXPECT_FALSE(std::filesystem::exists(long_path));
    // Cancel writes the proposed name in the game folder.
    EXPECT_EQ(read_file(dir.path() / "cancel.txt"), "x\n");
    EXPECT_TRUE(reports.empty());
}

TEST_F(GeneralCallsTest, UrlOpenReportsAnOverLongAddress) {
    // The prefix has 20 bytes, so the address has 20 + 4096 = 4116. The limit covers the whole
    // address, not just the part after the host.
    std::string address = "https://example.com/" + std::string(kMaxAddressBytes, 'a');
    EXPECT_EQ(sys("url_open", {str(address)}).i, 0);
    EXPECT_TRUE(platform.urls().empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "url_open : アドレスが長すぎます(4116バイト、4096バイトまで)");
}

TEST_F(GeneralCallsTest, DesktopCalls) {
    // One answer is queued for two calls, so the second call falls back to its default text.
    platform.queue_input("入力");
    EXPECT_EQ(sys("input_string", {str("名前は？"), str("既定")}).text, "入力");
    EXPECT_EQ(sys("input_string", {str("名前は？"), str("既定")}).text, "既定");
    EXPECT_EQ(sys("date_get").text, "26/03/04");
    EXPECT_EQ(sys("clock_get").text, "09:05:07");

    EXPECT_EQ(sys("drop_accept", {num(1)}).i, 0);
    EXPECT_TRUE(platform.drop_accepted());
    // The path is held in Shift-JIS, while the result compares equal to a UTF-8 literal, so it is
    // converted on the way out.
    vm.general.dropped_file = sjis_text("C:\\素材\\a.txt");
    EXPECT_EQ(sys("drop_get_file").text, "C:\\素材\\a.txt");

    EXPECT_EQ(sys("wallpaper_set", {str("a.bmp"), num(1)}).i, 0);
    ASSERT_EQ(reports.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the report begins
    // with this prefix. The rest of the message is left open.
    EXPECT_EQ(reports[0].rfind("wallpaper_set : ", 0), 0u);
}

TEST_F(GeneralCallsTest, UrlOpenTakesWebAndMailAddressesOnly) {
    const std::pair<const char*, const char*> kCases[] = {
        {"https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"HTTP://example.com", "HTTP://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"www.example.com/page", "http://www.example.com/page"},
        {"example.com:8080/x", "http://example.com:8080/x"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"--help", nullptr},
        {"-x.example.com", nullptr},
        {"http://a b", nullptr},
        {"https://", nullptr},
        {"", nullptr},
        {"notes.txt", "http://notes.txt"},
        {"mailto:a@example.com?subject=hi&body=x", "mailto:a@example.com?subject=hi&body=x"},
        {"mailto:a@example.com?attach=/home/u/.ssh/id_rsa", nullptr},
        {"mailto:a@example.com?subject=x&ATTACHMENT=~/.netrc", nullptr},
        {"mailto:a@example.com?%61ttach=/etc/shadow", nullptr},
    };
    for (const auto& [address, opened] : kCases) {
        SCOPED_TRACE(address);
        size_t before = platform.urls().size();
        reports.clear();
        // The call gives 0 whether the address was opened or refused; the difference shows only in
        // the platform's list and in reports.
        EXPECT_EQ(sys("url_open", {str(address)}).i, 0);
        if (opened) {
            ASSERT_EQ(platform.urls().size(), before + 1);
            EXPECT_EQ(platform.urls().back(), opened);
            EXPECT_TRUE(reports.empty());
        } else {
            EXPECT_EQ(platform.urls().size(), before);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].rfind("url_open : ", 0), 0u);
        }
    }
}

TEST_F(GeneralCallsTest, ModeQueriesAndInputSwitches) {
    EXPECT_EQ(sys("is_debug_mode").i, 0);
    // Setting the flag is not enough: the query gives 0 until debug mode is on, and the same flag
    // then reads as 1 below.
    vm.debug.settings.report_no_pic = true;
    EXPECT_EQ(sys("debug_setting_get_report_pic").i, 0) << "0 in product mode";
    EXPECT_EQ(sys("debug_setting_get_log_voice").i, 0);
    debug_mode();
    EXPECT_EQ(sys("is_debug_mode").i, 1);
    EXPECT_EQ(sys("debug_setting_get").i, 0);
    EXPECT_EQ(sys("debug_setting_get_report_pic").i, 1);
    EXPECT_EQ(sys("debug_setting_get_log_voice").i, 1);
    EXPECT_EQ(sys("debug_setting_get_log_pic").i, 1);

    // Without a hook the query gives 0 instead of failing, so a host may leave hooks unset.
    EXPECT_EQ(sys("client_width").i, 0);
    vm.general.hooks.client_width = [] { return 800; };
    vm.general.hooks.difficulty = [] { return 3; };
    EXPECT_EQ(sys("client_width").i, 800);
    EXPECT_EQ(sys("difficulty_get").i, 3);

    std::vector<int32_t> masks;
    vm.general.hooks.click_suppress = [&](int32_t m) { masks.push_back(m); };
    sys("click_suppress_set");
    sys("click_suppress_set", {num(9), num(4)});
    sys("click_suppress_set", {num(2)});
    // Without arguments the mask is 1. With two, the hook gets the last one given, 4, and the 9 is
    // not passed on.
    EXPECT_EQ(masks, (std::vector<int32_t>{1, 4, 2}));
    int locks = 0;
    vm.general.hooks.input_lock = [&] { ++locks; };
    EXPECT_EQ(sys("input_lock").i, 0);
    EXPECT_EQ(locks, 1);
}

TEST_F(GeneralCallsTest, ReadMarksAndGroups) {
    load("story", ".readmarks 8\n.function $s@GLOBAL\nret\n");
    EXPECT_EQ(sys("readmark_exists", {str("story")}).i, 1);
    // Folder, letter case and extension are ignored, so this names the same script as "story".
    EXPECT_EQ(sys("readmark_exists", {str("folder\\Story.tvs")}).i, 1);
    EXPECT_EQ(sys("readmark_exists", {str("other")}).i, 0);
    sys("readmark_force_script", {str("story.tvs")});
    EXPECT_EQ(vm.force_read_script, "STORY.TVO");

    dir.write("extra/pic.png", "x");
    EXPECT_FALSE(resource_exists(storage, "pic.png"));
    // The folder part and the extension are dropped, so this registers the group "extra" from the
    // folder beside "data", and the release below can use the short name.
    sys("group_register", {str("..\\extra.arc")});
    EXPECT_TRUE(resource_exists(storage, "pic.png"));
    sys("group_release", {str("extra")});
    EXPECT_FALSE(resource_exists(storage, "pic.png"));
}

} // namespace
} // namespace tovrel::test

namespace tovrel::test {
namespace {

TEST_F(TextFileTest, ArchivedFilesEndWithTheirEntry) {
    TempDir staging;
    // Neither text ends with a line end, so nothing but the size of the entry tells a reader where
    // to stop.
    std::vector<ArchiveSource> sources = {
        {resource_key("a.txt"), "a.txt", staging.write("a.txt", "1,2")},
        {resource_key("b.txt"), "b.txt", staging.write("b.txt", "99\r\n98")},
    };
    ASSERT_EQ(write_archive(dir.path() / "data.arc", 2, sources), "");
    ASSERT_EQ(register_group(storage, "data", false), 1);
    for (const char* name : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(name);
        open(name);
        std::vector<int32_t> seen;
        // The third read lies past the end of the entry and must give 0, not digits from the bytes
        // that follow in the archive.
        for (int k = 0; k < 3; ++k) {
            seen.push_back(read("text_file_read_int").i);
        }
        if (std::string(name) == "a.txt") {
            EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0}));
        } else {
            EXPECT_EQ(seen, (std::vector<int32_t>{99, 98, 0}));
        }
        eval("load @h\nsys.void text_file_close 1");
    }
}

} // namespace
} // namespace tovrel::test
