// The message window laid out with a real font: the events a text raises,
// NAMEPOPUP and its folded quotes, the records, replays of the log.
#include "base/cp932.h"
#include "text/control_record.h"
#include "text/message_calls.h"
#include "text/message_instructions.h"
#include "text/message_layout.h"
#include "text/message_records.h"
#include "text/message_state.h"
#include "text_fixture.h"
#include "vm/event_names.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// Connects the message window to the script machine through its hooks, so that a test can drive it
// in three ways: show() lays text out directly, record() applies one control record, and
// run_script() runs real instructions. Events stay queued on the window until take_events()
// fetches them, and voices are noted instead of played.
class MessageWindowTest : public TextTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, as the lines below use the machine, the pages and the text
        // state it prepares.
        TextTest::SetUp();
        register_console_calls(vm.syscalls);
        register_log_calls(vm.syscalls);
        vm.hooks.text = [this](Vm& v, ScriptThread&, std::string_view s) {
            return message_text(t, v, s);
        };
        vm.hooks.text_end = [this](Vm& v, ScriptThread& th) { return message_text_end(t, v, th); };
        vm.hooks.control = [this](Vm& v, ScriptThread& th, std::string_view code) {
            return message_control(t, v, th, code);
        };
        // Notes a voice as \"name/loop\", so one comparison covers both values.
        w().hooks.play_voice = [this](std::string_view name, int32_t loop) {
            voices.push_back(std::string(name) + "/" + std::to_string(loop));
        };
        front = page(320, 240);
        g.front_page = front;
        FontContext& c = w().console;
        // The defaults overwrite the whole context, so the position and box are set after them. A
        // 200 pixel box takes ten full-width characters of 20 pixels, and lines lie 25 pixels
        // apart.
        c = default_font_context(front);
        c.left = c.x = 10;
        c.top = c.y = 10;
        c.box_width = 200;
        c.box_height = 200;
        // Text instructions of the tests' own come from here.
        load("unit", ".function $u@GLOBAL\nret\n");
        // The function is started but not run, which leaves a frame on thread 0. show() and the
        // debug test write into that frame.
        start_thread_at(thread0(), require_function(vm, name_hash("$u@GLOBAL")), {});
    }

    MessageWindow& w() { return t.window; }

    // The queued events as "stem arg arg ...", taken off the window.
    std::vector<std::string> take_events() {
        std::vector<std::string> out;
        for (PendingEvent& e : w().events) {
            std::string line;
            for (const EventName& n : kEventNames) {
                if (n.hash == e.hash) {
                    line = n.stem;
                }
            }
            // The text of an argument is read before its value is released, since the string may
            // go with it.
            for (Value& v : e.args) {
                line += " " + (v.kind == ValueKind::String ? to_utf8_or_raw(v.s->bytes())
                                                           : std::to_string(v.i));
                release(v);
            }
            out.push_back(line);
        }
        w().events.clear();
        return out;
    }

    // One text unit through the show-text runs until none is left; the events.
    std::vector<std::string> show(const std::string& utf8, uint32_t unit = 1) {
        append_pending(w().slots, to_cp932_or_raw(utf8));
        thread0().frames.back().pos.offset = unit;
        std::vector<std::string> events;
        for (int runs = 0; runs < 50 && lay_out_line(t, vm, thread0()) == TextStep::Again; ++runs) {
            for (std::string& e : take_events()) {
                events.push_back(e);
            }
        }
        return events;
    }

    // The body as a function of its own on thread 0, for as many turns as it takes.
    Seen run_script(const std::string& body) {
        load("script" + std::to_string(++evals), ".function $f@GLOBAL\n" + body + "\nret\n");
        ScriptThread& th = thread0();
        start_thread_at(th, require_function(vm, name_hash("$f@GLOBAL")), {});
        for (int turns = 0; turns < 100 && !th.frames.empty(); ++turns) {
            run_thread(vm, th);
        }
        return top_of(th);
    }

    // `script` tells a record met by the running script from one taken out of the log; the two are
    // treated differently during a replay.
    void record(const std::string& r, bool script = true) {
        apply_record(t, vm, thread0(), r, script);
    }

    int32_t front = 0;
    std::vector<std::string> voices;
};

TEST_F(MessageWindowTest, TheFirstTextShowsTheWindowAndEachLineIsReported) {
    // Fifteen characters make a full line of ten, 200 pixels wide, and a second line of five, 100
    // pixels wide and 25 pixels lower.
    std::vector<std::string> events = show("あいうえおかきくけこさしすせそ");
    std::vector<std::string> expected = {
        "window_show 0 0",
        "line_drawn " + std::to_string(front) + " 10 10 200 20 0",
        "line_drawn " + std::to_string(front) + " 10 35 100 20 0",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(w().console.x, 110) << "the pen stays after the text";
    EXPECT_EQ(w().console.y, 35);
    EXPECT_FALSE(has_pending(w().slots));
    // The text is logged as one entry although it took two lines: 15 * 2 bytes + 3 = 33.
    EXPECT_EQ(log_entry_at(w().log, kLogEnd - 33),
              to_cp932_or_raw("あいうえおかきくけこさしすせそ"));
}

TEST_F(MessageWindowTest, NamePopupTakesTheSpeakerOffAndFoldsQuotes) {
    struct Case {
        int32_t name_popup;
        const char* text;
        std::vector<std::string> events; // without the line events
        const char* first_line;
        int32_t indent_after_first_line;
    };
    // In the second case nine characters fit and not ten, because the full stop after them may not
    // start a line and takes one along. The indent there is three characters, 3 * 20 = 60. In the
    // last case it is 20, since only the quote counts and the plain parenthesis after it does not.
    const Case cases[] = {
        {1,
         "太郎「吾輩は猫である。名前はまだ無い。」",
         {"speaker_name 太郎"},
         "「吾輩は猫である。名",
         20},
        {0, "太郎「吾輩は猫である。名前はまだ無い。」", {}, "太郎「吾輩は猫であ", 60},
        {1, "「（吾輩は猫である。名前はまだ無い。）」", {}, "（吾輩は猫である。名", 20},
        {0, "「（吾輩は猫である。名前はまだ無い。）」", {}, "「（吾輩は猫である。", 20},
    };
    for (const Case& c : cases) {
        // The cases share one window, so the pen, the indent and the first-line text are put back
        // by hand for each. With `shown` set, no window_show event mixes into the expected ones.
        reset_message_state(t);
        w().console.x = w().console.left;
        w().console.y = w().console.top;
        w().console.indent = 0;
        w().first_line_text.clear();
        w().settings.name_popup = c.name_popup;
        w().shown = true;
        w().console.box_height = 20;
        w().first_line = true;
        std::vector<std::string> events;
        append_pending(w().slots, to_cp932_or_raw(c.text));
        for (int runs = 0; runs < 5 && lay_out_line(t, vm, thread0()) == TextStep::Again; ++runs) {
            std::vector<std::string> got = take_events();
            events.insert(events.end(), got.begin(), got.end());
            // Stops at the first finished line, because the closing quote on a later line would
            // change the indent that is checked below.
            if (!got.empty() && got.back().starts_with("line_drawn")) {
                break;
            }
        }
        std::erase_if(events, [](const std::string& e) { return e.starts_with("line_drawn"); });
        EXPECT_EQ(events, c.events) << c.text;
        EXPECT_EQ(to_utf8_or_raw(w().first_line_text), c.first_line) << c.text;
        EXPECT_EQ(w().console.indent, c.indent_after_first_line) << c.text;
    }
}

TEST_F(MessageWindowTest, WrappedLinesInsideQuotesStartUnderTheFirstCharacter) {
    w().shown = true;
    show("「あいうえおかきくけこさしすせそ」たちつてとなにぬねのはひふへほまみむ");
    // Line 1 at 10, line 2 under "あ" at 30, after "」" back at the left.
    EXPECT_EQ(w().console.indent, 0);
    // Ten characters, then nine in the 180 pixels left by the indent, then ten and six make four
    // lines: 10 + 3 * 25 = 85.
    EXPECT_EQ(w().console.y, 85);
    struct Seen {
        int32_t x, y;
    };
    std::vector<Seen> lines;
    // The redrawn areas show where the lines were really placed, which the pen's final position
    // cannot tell.
    for (const auto& inv : invalidated) {
        lines.push_back({inv.r.x, inv.r.y});
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].x, 10);
    EXPECT_EQ(lines[1].x, 30);
    EXPECT_EQ(lines[2].x, 10);
}

TEST_F(MessageWindowTest, PageOverflowReportsClearsAndStartsAgainAtTheTop) {
    w().shown = true;
    // Two lines need 25 + 20 = 45 pixels, so the third of the four lines no longer fits. It starts
    // again at 10 after the clear, and the fourth ends up at 35.
    w().console.box_height = 45;
    std::vector<std::string> events =
        show("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむ");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "message : ページからはみ出しました");
    std::vector<std::string> kinds;
    for (const std::string& e : events) {
        kinds.push_back(e.substr(0, e.find(' ')));
    }
    std::vector<std::string> expected = {"line_drawn", "line_drawn", "window_clear", "line_drawn",
                                         "line_drawn"};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(w().console.y, 35);
}

TEST_F(MessageWindowTest, RecordsMoveThePenAndRaiseTheirEvents) {
    struct Step {
        std::string record;
        int32_t x, y;
        std::vector<std::string> events;
    };
    w().console.indent = 0;
    // The steps build on each other, so their order matters. \"o\" moves the pen by 5 and -5 from
    // 40, 50, \"r\" takes that back, and both newlines return to the left edge, 25 pixels lower.
    // In \"g\" the fields of 0xffffff9d, which is -99, do not reach the event, so only 1 and 3 are
    // left as its arguments.
    const Step steps[] = {
        {"l0x000000280x00000032", 40, 50, {}},
        {"o0x000000050xfffffffb", 45, 45, {}},
        {"r", 40, 50, {}},
        {"n", 10, 75, {"newline"}},
        {"N", 10, 100, {"newline"}},
        {"g0x000000010xffffff9d0x000000030xffffff9d0xffffff9d0xffffff9d", 10, 100, {"graphic 1 3"}},
        {"xabc", 10, 100, {"string abc"}},
        {"p", 10, 100, {"page_wait"}},
        {"w", 10, 10, {"window_clear"}},
        {"v1voice01", 10, 10, {}},
    };
    for (const Step& s : steps) {
        record(s.record);
        EXPECT_EQ(w().console.x, s.x) << s.record;
        EXPECT_EQ(w().console.y, s.y) << s.record;
        EXPECT_EQ(take_events(), s.events) << s.record;
    }
    EXPECT_EQ(voices, std::vector<std::string>{"voice01/1"});
    // The page starts at the \"w\" record of 2 + 3 = 5 bytes. The voice record after it takes 10 +
    // 3 = 13, its backslash included.
    EXPECT_EQ(last_page_start(w().log, PageMode::Clear), kLogEnd - 13 - 5);
}

TEST_F(MessageWindowTest, SkipTopNewlineIgnoresOneNewlineAtTheTopLeft) {
    struct Case {
        bool skip;
        const char* record;
        int32_t y;
    };
    // \"N\" moves down even with the flag set, but still uses the flag up.
    const Case cases[] = {{true, "n", 10}, {false, "n", 35}, {true, "N", 35}};
    for (const Case& c : cases) {
        w().console.y = 10;
        w().skip_top_newline = c.skip;
        record(c.record);
        EXPECT_EQ(w().console.y, c.y) << c.record << c.skip;
        EXPECT_FALSE(w().skip_top_newline) << "one-shot";
    }
    w().console.y = 10;
    w().skip_top_newline = true;
    record("c0x00ffffff0xffffffff");
    record("n");
    EXPECT_EQ(w().console.y, 35) << "any record ends the one-shot flag";
}

TEST_F(MessageWindowTest, WhileReplayingTheScriptsRecordsAreIgnored) {
    w().replaying = 1;
    record("l0x000000280x00000032", true);
    EXPECT_EQ(w().console.x, 10);
    // With `script` false the record counts as part of the replay and moves the pen, yet it does
    // not enter the log either.
    record("l0x000000280x00000032", false);
    EXPECT_EQ(w().console.x, 40);
    EXPECT_EQ(last_page_start(w().log, PageMode::Clear), kLogEnd) << "nothing logged";
    w().replaying = 0;
    w().log_suspension = 1;
    record("w");
    EXPECT_EQ(last_page_start(w().log, PageMode::Clear), kLogEnd) << "suspended";
}

TEST_F(MessageWindowTest, ControlInstructionsTakeTheirValuesFromTheStack) {
    w().shown = true;
    // Values are pushed in reverse, the last field first, so colour follows effect and the face
    // name comes just before its instruction. The two -1 values leave width and pitch to be
    // derived from the size: 24 / 2 = 12 and 24 * 5 / 4 = 30.
    Seen result = run_script(R"(push 0x01000000
    push 0x00112233
    control "c"
    push 0
    push -1
    push -1
    push 24
    spush "ＭＳ 明朝"
    control "f"
    push 7
    control "d"
    text "点"
    text.end
    push 99)");
    EXPECT_EQ(w().console.colour, 0x112233);
    EXPECT_EQ(w().console.effect, 0x01000000);
    EXPECT_EQ(w().console.size, 24);
    EXPECT_EQ(w().console.width, 12);
    EXPECT_EQ(w().console.pitch, 30);
    EXPECT_TRUE(w().console.mincho);
    EXPECT_EQ(result.i, 99) << "the stack is in order";
    // The number from \"d\" joins the text that follows in a single entry: 1 + 2 bytes + 3 = 6.
    EXPECT_EQ(log_entry_at(w().log, kLogEnd - 6), to_cp932_or_raw("7点"));
}

TEST_F(MessageWindowTest, ReplayLaysThePageOutAgainAndFillsTheVoiceTable) {
    w().shown = true;
    record("w");
    record("v0first");
    show("花子「一つ目の声", 1);
    record("v0second");
    show("二つ目の声」", 2);
    record("w");
    show("次のページ", 3);
    // Drops what is still queued from building the log, and the voices played so far are dropped
    // below, so that the checks see the replay alone.
    take_events();
    int32_t second_page = last_page_start(w().log, PageMode::Clear);
    voices.clear();
    // From -1 the first step back gives the last page and the second gives the page before it,
    // where the quote with both voices stands.
    Seen count = run_script(R"(push -1
    sys log_prev_page 1
    sys log_prev_page 1
    sys log_replay 1
    pop
    sys log_voice_count 0)");
    EXPECT_EQ(count.i, 1);
    const LineVoice* e = line_voice_at(w().voices, 0);
    EXPECT_EQ(e->voice, "first");
    EXPECT_EQ(e->more_voices, "second");
    EXPECT_EQ(e->y, 10);
    // The quote fills one line and runs on into a second, from 10 to 35 + 25 = 60, which gives a
    // height of 50. Both texts lie inside the same quote, so they share one entry.
    EXPECT_EQ(e->height, 50);
    EXPECT_EQ(voices, (std::vector<std::string>{"first/0", "second/0"}));
    EXPECT_EQ(w().replaying, 0);
    EXPECT_EQ(last_page_start(w().log, PageMode::Clear), second_page) << "nothing logged";

    voices.clear();
    run_script(R"(push -1
    sys log_prev_page 1
    sys log_prev_page 1
    sys log_replay_nowait 1)");
    EXPECT_TRUE(voices.empty()) << "no voices without waiting";
    EXPECT_EQ(line_voice_at(w().voices, 0)->more_voices, "second") << "yet in the table";
    EXPECT_EQ(w().console.nowait, 0);
    EXPECT_EQ(to_utf8_or_raw(w().first_line_text), "「一つ目の声二つ目の")
        << "two texts on one line";

    // Given -1, the replay takes the last page without any step back.
    run_script("push -1\nsys log_replay 1");
    EXPECT_EQ(to_utf8_or_raw(w().first_line_text), "次のページ") << "the last page";
}

TEST_F(MessageWindowTest, ALoadDropsThePendingTextAndHidesTheWindow) {
    show("あいう");
    append_pending(w().slots, "x");
    w().skip_top_newline = true;
    w().log_suspension = 2;
    MessageSnapshot saved = take_message_snapshot(t);
    EXPECT_EQ(saved.shown, 1);
    // Emptying the log first proves that the text found at the end came out of the snapshot.
    reset_message_state(t);
    EXPECT_EQ(last_page_start(w().log, PageMode::Clear), kLogEnd);
    restore_message_snapshot(t, saved);
    EXPECT_FALSE(has_pending(w().slots));
    EXPECT_FALSE(w().shown);
    EXPECT_FALSE(w().skip_top_newline);
    EXPECT_EQ(w().log_suspension, 0);
    EXPECT_EQ(t.strip, nullptr);
    // The three characters take 6 bytes + 3 = 9.
    EXPECT_EQ(log_entry_at(w().log, kLogEnd - 9), to_cp932_or_raw("あいう"));
}

TEST_F(MessageWindowTest, ChoiceSkipDropsTheTextAndTellsOfUnreadLines) {
    w().shown = true;
    vm.sched.skip.choice = true;
    // Both turns drop the text undrawn; they differ only in the event, which is raised for a line
    // not read before.
    for (bool read : {false, true}) {
        vm.already_read = read;
        invalidated.clear();
        std::vector<std::string> events = show("読み飛ばされる文");
        EXPECT_EQ(events,
                  read ? std::vector<std::string>{} : std::vector<std::string>{"unread_skipped"});
        EXPECT_TRUE(invalidated.empty()) << "nothing drawn";
        EXPECT_FALSE(has_pending(w().slots));
    }
}

TEST_F(MessageWindowTest, ConsoleCallsSetAndAnswerFromTheWindow) {
    // The page does not exist, so the call reports that and uses the front page. It still takes
    // over the position and answers 0.
    EXPECT_EQ(call("console_set", {12345, 20, 30, 100, 50}), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "console_set : ページが存在しません");
    EXPECT_EQ(w().console.page, front);
    call("console_setpos", {45, 70});
    struct Query {
        const char* name;
        int32_t result;
    };
    // console_setpos took page coordinates, and the relative answers subtract the window's corner:
    // 45 - 20 = 25 and 70 - 30 = 40.
    const Query queries[] = {{"console_get_x", 25},     {"console_get_y", 40},
                             {"console_get_abs_x", 45}, {"console_get_abs_y", 70},
                             {"console_is_shown", 0},   {"console_get_size", 20}};
    for (const Query& q : queries) {
        EXPECT_EQ(call(q.name, {}), q.result) << q.name;
    }
    call("console_show", {});
    EXPECT_TRUE(w().shown);
    call("console_font", {"ＭＳ 明朝", 16});
    EXPECT_EQ(w().console.width, 8);
    EXPECT_EQ(w().console.pitch, 20);
    // This resume comes before any suspend. Were it counted, the suspend after it would only bring
    // the count back to zero, and the move would be logged.
    call("log_resume", {});
    call("log_suspend", {});
    call("console_locate", {1, 2});
    call("log_resume", {});
    EXPECT_EQ(w().log_suspension, 0) << "an unmatched resume does not count";
    EXPECT_EQ(w().console.x, 1);
    // Width and pitch were not given to the call, so the record carries the derived ones: 16 / 2 =
    // 8 and 16 * 5 / 4 = 20.
    std::string font = "\\" + make_record('f', {16, 8, 20, 0}, to_cp932_or_raw("ＭＳ 明朝"));
    EXPECT_EQ(log_entry_at(w().log, kLogEnd - int32_t(font.size()) - 3), font)
        << "the font was logged, the position was not";
    w().replaying = 1;
    call("console_hide", {});
    EXPECT_TRUE(w().shown) << "not while replaying";
    w().replaying = 0;
    call("console_hide", {});
    EXPECT_FALSE(w().shown);
}

TEST_F(MessageWindowTest, DebugModeNamesTheLineInTheTitleAndKeepsThePageText) {
    std::vector<std::string> titles;
    // The title arrives as a view, so it is copied into the list to outlast the call.
    w().hooks.show_title = [&](std::string_view title) { titles.emplace_back(title); };
    for (bool debug : {false, true}) {
        vm.debug.settings.debug_mode = debug;
        // The thread is not running here, so the line number that the title shows is set by hand.
        thread0().frames.back().line = 12;
        record("w");
        message_text(t, vm, to_cp932_or_raw("一行目"));
        record("N");
        record("p");
        EXPECT_EQ(titles.size(), debug ? 1u : 0u);
    }
    EXPECT_EQ(titles[0], "UNIT.tvs(12)");
    // The page text holds the name of the script line, the text itself in CP932, and the line end
    // that the records after it add.
    EXPECT_EQ(w().debug_page_text, "UNIT.tvs(12)\n" + to_cp932_or_raw("一行目") + "\r\n");
}

} // namespace
} // namespace tovrel::test
