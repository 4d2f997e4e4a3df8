/*
 * Turns text scripts of input events and message box answers into data and plays them through a
 * headless platform. The parser tests write each event as a short string, so a whole result
 * compares as a list of texts. The platform tests load a script, advance a virtual clock with
 * sleep_ms, then call poll_event until it gives false; an event comes out only once the clock has
 * reached its time. Loading returns an empty string on success and the error message otherwise.
 */
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tovrel::test {
namespace {

// One event as "time kind code x y text".
std::string describe(const TimedEvent& t) {
    std::ostringstream out;
    out << t.at_ms << ' ' << event_kind_name(t.event.kind) << ' ' << t.event.code << ' '
        << t.event.x << ' ' << t.event.y;
    // The brackets appear only for events that carry text, so a wheel event ends after its y while
    // a text event shows its text with inner blanks kept.
    if (!t.event.text.empty()) {
        out << " [" << t.event.text << ']';
    }
    return out.str();
}

// Keeps the order of the script's events, so comparing two lists checks their order as well as
// their content.
std::vector<std::string> describe_all(const InputScript& script) {
    std::vector<std::string> out;
    for (const TimedEvent& t : script.events) {
        out.push_back(describe(t));
    }
    return out;
}

// One script line and the events it must give, in order. A line may give several events, or none
// for a comment or a blank line.
struct ScriptCase {
    const char* line;
    std::vector<std::string> events;
};

TEST(InputScript, EachLineGivesItsEvents) {
    // A click is three events at one time: a move to the place, then down and up, with the button
    // as the code (130 left, 131 right, 136 middle, left when none is named). Numbers may be
    // hexadecimal, so 0x1B comes out as 27. A pad line shows only as a device change; its buttons
    // are read through read_gamepad.
    const std::vector<ScriptCase> cases = {
        {"100 click 10 20",
         {"100 move 0 10 20", "100 mouse down 130 10 20", "100 mouse up 130 10 20"}},
        {"5 click 1 2 right", {"5 move 0 1 2", "5 mouse down 131 1 2", "5 mouse up 131 1 2"}},
        {"5 click 1 2 middle", {"5 move 0 1 2", "5 mouse down 136 1 2", "5 mouse up 136 1 2"}},
        {"7 down -3 4 left", {"7 move 0 -3 4", "7 mouse down 130 -3 4"}},
        {"8 up 3 4 right", {"8 move 0 3 4", "8 mouse up 131 3 4"}},
        {"9 move 639 479", {"9 move 0 639 479"}},
        {"0 key 13 down", {"0 key down 13 0 0"}},
        {"0 key 0x1B up", {"0 key up 27 0 0"}},
        {"3 wheel +1", {"3 wheel 1 0 0"}},
        {"3 wheel -1", {"3 wheel -1 0 0"}},
        {"4 text こんにちは 世界", {"4 text 0 0 0 [こんにちは 世界]"}},
        {"4 drop /home/a b/start.tvs", {"4 drop 0 0 0 [/home/a b/start.tvs]"}},
        {"6 focus out", {"6 focus out 0 0 0"}},
        {"6 focus in", {"6 focus in 0 0 0"}},
        {"60000 close", {"60000 close 0 0 0"}},
        {"15 menu 40014", {"15 menu 40014 0 0"}},
        {"17 leave", {"17 leave 0 0 0"}},
        {"18 program-exit 0", {"18 program exit 0 0 0"}},
        {"18 program-exit 3", {"18 program exit 3 0 0"}},
        {"18 program-exit -1", {"18 program exit -1 0 0"}},
        {"16 pad 1 a down", {"16 device change 0 0 0"}},
        {"  # a comment", {}},
        {"", {}},
        {"12 close\r", {"12 close 0 0 0"}},
    };
    for (const ScriptCase& c : cases) {
        InputScript script = parse_input_script(c.line);
        EXPECT_EQ(script.error, "") << c.line;
        EXPECT_EQ(describe_all(script), c.events) << c.line;
    }
}

TEST(InputScript, MalformedLinesAreRefusedWithTheirNumber) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"close", "line 1: a time in milliseconds comes first"},
        {"-5 close", "line 1: a time in milliseconds comes first"},
        {"+5 close", "line 1: a time in milliseconds comes first"},
        {"10", "line 1: an action is missing"},
        {"10 jump", "line 1: unknown action \"jump\""},
        {"10 click 1", "line 1: click needs X Y [left|right|middle]"},
        {"10 click 1 2 thumb", "line 1: click needs X Y [left|right|middle]"},
        {"10 click x 2", "line 1: click needs X Y [left|right|middle]"},
        {"10 move 1 2 3", "line 1: move needs X Y"},
        {"10 key 300 down", "line 1: key needs VK (1-254) and down or up"},
        {"10 key 13 pressed", "line 1: key needs VK (1-254) and down or up"},
        {"10 key 13", "line 1: key needs VK (1-254) and down or up"},
        {"10 wheel 2", "line 1: wheel needs +1 or -1"},
        {"10 focus maybe", "line 1: focus needs in or out"},
        {"10 text", "line 1: text needs a text"},
        {"10 close now", "line 1: close takes nothing more"},
        {"10 leave 1 2", "line 1: leave takes nothing more"},
        {"10 program-exit", "line 1: program-exit needs STATUS (-1-255)"},
        {"10 program-exit 256", "line 1: program-exit needs STATUS (-1-255)"},
        {"10 program-exit 0 1", "line 1: program-exit needs STATUS (-1-255)"},
        {"10 menu", "line 1: menu needs the item's ID"},
        {"10 menu -3", "line 1: menu needs the item's ID"},
        {"10 pad 4 a down", "line 1: pad needs N (0-3), a|b|x|y|up|down|left|right and down or up"},
        {"10 pad 0 start down",
         "line 1: pad needs N (0-3), a|b|x|y|up|down|left|right and down or up"},
        {"10 pad 0 a", "line 1: pad needs N (0-3), a|b|x|y|up|down|left|right and down or up"},
        {"# fine\n10 close\n20 fly", "line 3: unknown action \"fly\""},
    };
    for (const auto& [text, error] : cases) {
        InputScript script = parse_input_script(text);
        EXPECT_EQ(script.error, error) << text;
        // One bad line empties the whole script: in the last case "10 close" is valid and still
        // gives no event.
        EXPECT_TRUE(script.events.empty()) << text;
    }
}

TEST(InputScript, EventsAreOrderedByTimeThenByLine) {
    // The lines are out of order on purpose. Events of equal time must keep their line order,
    // otherwise key 66 could go up at 100 before it went down.
    InputScript script = parse_input_script("300 key 65 down\n"
                                            "100 key 66 down\n"
                                            "300 key 65 up\n"
                                            "100 key 66 up\n"
                                            "200 wheel -1\n");
    EXPECT_EQ(
        describe_all(script),
        (std::vector<std::string>{"100 key down 66 0 0", "100 key up 66 0 0", "200 wheel -1 0 0",
                                  "300 key down 65 0 0", "300 key up 65 0 0"}));
}

TEST(HeadlessInput, KeysCapsLockAltAndControllersFollowTheScript) {
    HeadlessPlatform p(nullptr);
    // Key 20 is Caps Lock and key 18 is Alt. Alt itself arrives as an ordinary KeyDown, but key
    // 113 pressed while Alt is held arrives as SysKeyDown.
    ASSERT_EQ(p.load_input_script("10 key 20 down\n10 key 20 up\n20 key 18 down\n20 key 113 down\n"
                                  "30 pad 1 b down\n30 pad 1 left down\n30 down 5 5\n"),
              "");
    GamepadState pad;
    EXPECT_FALSE(p.read_gamepad(1, pad)) << "not plugged in yet";
    // Brings the clock to the time of the last lines, so that the loop below gets every event of
    // the script.
    p.sleep_ms(30);
    std::vector<EventKind> kinds;
    PlatformEvent e;
    while (p.poll_event(e)) {
        kinds.push_back(e.kind);
    }
    EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::KeyDown, EventKind::KeyUp,
                                             EventKind::KeyDown, EventKind::SysKeyDown,
                                             EventKind::DeviceChange, EventKind::DeviceChange,
                                             EventKind::MouseMove, EventKind::MouseDown}));
    // Caps Lock is a toggle: it stays on after key 20 has gone up, while key_down_now tells only
    // what is held at the moment.
    EXPECT_TRUE(p.caps_lock_on());
    EXPECT_TRUE(p.key_down_now(18));
    EXPECT_TRUE(p.key_down_now(1)) << "the left button";
    EXPECT_FALSE(p.key_down_now(20));
    ASSERT_TRUE(p.read_gamepad(1, pad));
    EXPECT_EQ(pad.buttons, 1u) << "b is button 1";
    // Left puts x at 0, and y, which the script does not touch, rests at 32767, the middle of the
    // axis. Controller 0 is not named in the script, so it reads as absent.
    EXPECT_EQ(pad.x, 0);
    EXPECT_EQ(pad.y, 32767);
    EXPECT_FALSE(p.read_gamepad(0, pad));
}

TEST(AnswerList, WordsCommasAndComments) {
    // Blanks, commas and line ends all separate answers. The comment runs to the end of its line;
    // if it did not, "then" would be refused as an unknown answer.
    AnswerList list = parse_answer_list("yes, no\nretry # then give up\ncancel,ok");
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(list.answers, (std::vector<BoxAnswer>{BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Retry,
                                                    BoxAnswer::Cancel, BoxAnswer::Ok}));
    // The valid "yes" before the bad word is dropped too, as with a refused input script.
    AnswerList bad = parse_answer_list("yes maybe");
    EXPECT_EQ(bad.error, "unknown answer \"maybe\"");
    EXPECT_TRUE(bad.answers.empty());
}

// What a run of the headless backend sees: events as the virtual clock passes them.
TEST(HeadlessEvents, DeliveredWhenTheClockPassesTheirTime) {
    HeadlessPlatform platform(nullptr);
    ASSERT_EQ(platform.load_input_script("0 key 13 down\n"
                                         "50 key 13 up\n"
                                         "50 wheel +1\n"
                                         "1000 close\n"),
              "");
    // Stamps each event with the clock at the moment of polling, not with the time in the script,
    // so late delivery can be seen.
    auto drain = [&] {
        std::vector<std::string> seen;
        PlatformEvent e;
        while (platform.poll_event(e)) {
            seen.push_back(std::to_string(platform.now_ms()) + " " + event_kind_name(e.kind));
        }
        return seen;
    };
    EXPECT_EQ(drain(), (std::vector<std::string>{"0 key down"}));
    platform.sleep_ms(49);
    EXPECT_TRUE(drain().empty()) << "nothing before its time";
    // 49 + 1 makes 50: an event is due as soon as the clock equals its time, and the two events at
    // 50 come in line order.
    platform.sleep_ms(1);
    EXPECT_EQ(drain(), (std::vector<std::string>{"50 key up", "50 wheel"}));
    // The clock jumps from 50 to 5050, past the close set for 1000, which must be given late and
    // not lost.
    platform.sleep_ms(5000);
    EXPECT_EQ(drain(), (std::vector<std::string>{"5050 close"})) << "late events still come";
    EXPECT_EQ(platform.pending_events(), 0u);
}

TEST(HeadlessEvents, LaterScriptsAndQueuedEventsMergeByTime) {
    HeadlessPlatform platform(nullptr);
    platform.load_input_script("10 key 65 down\n30 key 65 up\n");
    PlatformEvent e;
    // At 10 only the first event is due, so the release at 30 is still waiting when the second
    // script is loaded.
    platform.sleep_ms(10);
    ASSERT_TRUE(platform.poll_event(e));
    // Times count from the start of the clock, not from the load: 20 comes before the close queued
    // for 25, although this script is loaded when the clock is already at 10.
    platform.load_input_script("20 key 66 down\n30 key 66 down\n");
    PlatformEvent close;
    close.kind = EventKind::Close;
    platform.queue_event(25, close);
    platform.sleep_ms(100);
    std::vector<int32_t> codes;
    while (platform.poll_event(e)) {
        // A Close event has no key code, so -1 marks its place in the list.
        codes.push_back(e.kind == EventKind::Close ? -1 : e.code);
    }
    // The order of times is 20, 25, 30, 30. At 30 the release from the earlier script goes before
    // the press from the later one.
    EXPECT_EQ(codes, (std::vector<int32_t>{66, -1, 65, 66}));
}

TEST(HeadlessEvents, RefusedScriptAddsNothing) {
    HeadlessPlatform platform(nullptr);
    // The first line is valid, yet nothing of it may reach the queue when a later line is refused.
    EXPECT_EQ(platform.load_input_script("0 close\n1 nonsense\n"),
              "line 2: unknown action \"nonsense\"");
    EXPECT_EQ(platform.pending_events(), 0u);
}

TEST(HeadlessAnswers, BoxesTakeTheListInOrder) {
    HeadlessPlatform platform(nullptr);
    // Three answers serve four boxes. The first two fit their boxes, "yes" meets a box without
    // such a button, and the last box finds the list used up.
    ASSERT_EQ(platform.load_answers("no retry yes"), "");
    EXPECT_EQ(platform.message_box(BoxKind::Question, "t", "q"), BoxAnswer::No);
    EXPECT_EQ(platform.message_box(BoxKind::ErrorRetry, "t", "r"), BoxAnswer::Retry);
    EXPECT_EQ(platform.message_box(BoxKind::Information, "t", "i"), BoxAnswer::Ok)
        << "an answer the box does not offer gives its default";
    EXPECT_EQ(platform.message_box(BoxKind::ErrorRetry, "t", "r"), BoxAnswer::Cancel)
        << "an empty list gives the defaults";
}

TEST(HeadlessWindow, TitleAndSize) {
    HeadlessPlatform platform(nullptr);
    ASSERT_TRUE(platform.create_window("ゲーム", 800, 600));
    // The later title replaces the one given to create_window, while the size stays as created.
    platform.set_window_title("KATAZUKE");
    EXPECT_EQ(platform.window_title(), "KATAZUKE");
    EXPECT_EQ(platform.window_width(), 800);
    EXPECT_EQ(platform.window_height(), 600);
}

} // namespace
} // namespace tovrel::test
