#include "shell/buttons.h"
#include "shell/joystick.h"
#include "shell/mouse_events.h"

#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

constexpr int32_t kLeftKey = 37, kRightKey = 39, kUpKey = 38, kDownKey = 40;

Button button(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t key = 13) {
    Button b;
    b.id = id, b.x = x, b.y = y, b.width = w, b.height = h, b.key = key;
    b.enter = 0x100 + uint32_t(id), b.leave = 0x200 + uint32_t(id), b.click = 0x300 + uint32_t(id);
    return b;
}

TEST(ButtonFocus, TheCursorKeysFollowTheOverlapRule) {
    ThreadButtons row;
    // Three in a row; the right one sits 10 pixels higher but still overlaps
    // the middle one by more than half its height.
    row.buttons = {button(1, 0, 100, 80, 40),  button(2, 100, 100, 80, 40),
                   button(3, 200, 90, 80, 40), button(4, 100, 200, 80, 40),
                   button(5, 400, 0, 80, 40),  button(6, 100, 300, 80, 40, 0)};
    struct Case {
        int32_t from, key, to;
    };
    const Case cases[] = {
        {1, kRightKey, 2},
        {2, kRightKey, 3},
        {2, kLeftKey, 1},
        {2, kDownKey, 4},
        {4, kUpKey, 2},
        {3, kLeftKey, 2},
        // Nothing overlaps to the right of 3: the nearest lying beyond by more
        // than 16 pixels, however high.
        {3, kRightKey, 5},
        {5, kRightKey, -1},
        // The button without a key never takes the focus.
        {4, kDownKey, -1},
        {1, kUpKey, 5},
        {2, 65, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_focus(row, c.from - 1, c.key) + 1, c.to < 0 ? 0 : c.to)
            << c.from << " key " << c.key;
    }
}

TEST(ButtonPoll, HoverClickLeaveAndTheKeyboard) {
    ThreadButtons tb;
    tb.buttons = {button(1, 0, 0, 50, 50, 'A'), button(2, 100, 0, 50, 50, 'B')};
    tb.left = 0x999;
    ButtonPollInput in;
    in.x = 10, in.y = 10;
    ButtonPollResult r = poll_buttons(tb, in);
    ASSERT_TRUE(r.call);
    EXPECT_EQ(r.call->function, 0x101u) << "enter";
    EXPECT_EQ(r.call->args, (std::vector<int32_t>{1, 0, 0, 50, 50}));
    in.left = true;
    r = poll_buttons(tb, in);
    ASSERT_TRUE(r.call);
    EXPECT_EQ(r.call->function, 0x301u) << "click";
    EXPECT_TRUE(r.pointer_to_mouse);
    EXPECT_EQ(tb.buttons[0].state, 2);
    in.left = false;
    in.x = 70;
    r = poll_buttons(tb, in);
    ASSERT_TRUE(r.call);
    EXPECT_EQ(r.call->function, 0x201u) << "leave";
    in.left = true;
    r = poll_buttons(tb, in);
    ASSERT_TRUE(r.call);
    EXPECT_EQ(r.call->function, 0x999u) << "a click outside the buttons";
    EXPECT_EQ(r.call->args, (std::vector<int32_t>{70, 10}));

    // A key works in mouse mode too: the focus and the pointer go to its
    // button, and pressed again while hovered it clicks.
    in.left = false;
    in.key = 'B';
    r = poll_buttons(tb, in);
    EXPECT_EQ(tb.focus, 1);
    ASSERT_TRUE(r.move_pointer);
    EXPECT_EQ(*r.move_pointer, std::make_pair(125, 25));
    in.key = 0;
    in.x = 125, in.y = 25;
    r = poll_buttons(tb, in);
    ASSERT_TRUE(r.call);
    EXPECT_EQ(r.call->function, 0x102u);
    in.key = 'B';
    r = poll_buttons(tb, in);
    ASSERT_TRUE(r.call);
    EXPECT_EQ(r.call->function, 0x302u);

    // In keyboard mode without a focus the first button with a key takes it.
    ThreadButtons kb;
    kb.buttons = {button(1, 0, 0, 10, 10, 0), button(2, 20, 0, 10, 10)};
    ButtonPollInput keys;
    keys.pointer_is_mouse = false;
    r = poll_buttons(kb, keys);
    EXPECT_EQ(kb.focus, 1);
    ASSERT_TRUE(r.move_pointer);
    EXPECT_EQ(*r.move_pointer, std::make_pair(25, 5));
}

TEST(ButtonPoll, TheWheelFunctionComesFirst) {
    ThreadButtons tb;
    tb.wheel = 0x55;
    ButtonPollInput in;
    in.x = 3, in.y = 4, in.wheel_bits = 2, in.left = true;
    ButtonPollResult r = poll_buttons(tb, in);
    ASSERT_TRUE(r.call);
    EXPECT_EQ(r.call->function, 0x55u);
    EXPECT_EQ(r.call->args, (std::vector<int32_t>{3, 4, 2}));
}

MouseEvents tracked() {
    MouseEvents ev;
    ev.active = true;
    for (MouseButtonTrack* t : {&ev.left, &ev.right}) {
        uint32_t base = t == &ev.left ? 0x10 : 0x20;
        t->on_click = base + 1, t->on_drag_pointer = base + 2, t->on_drag_press = base + 3;
        t->on_release = base + 4, t->on_cancel = base + 5, t->on_double = base + 6;
        t->drag_mode = 2;
    }
    return ev;
}

std::vector<uint32_t> functions(const std::vector<ScriptCall>& calls) {
    std::vector<uint32_t> out;
    for (const ScriptCall& c : calls) {
        out.push_back(c.function);
    }
    return out;
}

TEST(MouseEventsPoll, AQuickStillPressIsAClickAndAnythingElseADrag) {
    struct Case {
        int32_t release_at; // 0: still held
        int32_t poll_at;
        int32_t poll_x;
        std::vector<uint32_t> calls;
    };
    const Case cases[] = {
        {100, 200, 100, {}},     // released, but the decision waits 250 ms
        {100, 252, 100, {0x11}}, // a click with the press point, 251 ms on
        {0, 251, 108, {}},       // held, still within 8 pixels and 250 ms
        {0, 252, 100, {0x12}},   // held longer: a drag at the pointer
        {0, 50, 109, {0x12}},    // moved more than 8 pixels: a drag at once
        {100, 150, 120, {0x11}}, // released and moved: a click after all
    };
    for (const Case& c : cases) {
        MouseEvents ev = tracked();
        mouse_event_press(ev, false, 100, 50, 1);
        if (c.release_at) {
            mouse_event_release(ev, false, c.release_at);
        }
        std::vector<ScriptCall> calls = mouse_events_poll_calls(ev, c.poll_x, 50, c.poll_at, 0);
        EXPECT_EQ(functions(calls), c.calls) << c.release_at << " " << c.poll_at << " " << c.poll_x;
        if (!calls.empty() && calls[0].function == 0x11) {
            EXPECT_EQ(calls[0].args, (std::vector<int32_t>{100, 50}));
            EXPECT_TRUE(mouse_events_poll_calls(ev, c.poll_x, 50, c.poll_at + 300, 0).empty())
                << "once";
        }
    }

    // A drag ends with the release function at the pointer.
    MouseEvents ev = tracked();
    ev.left.drag_mode = 1;
    mouse_event_press(ev, false, 10, 10, 1);
    EXPECT_EQ(functions(mouse_events_poll_calls(ev, 30, 10, 20, 0)), std::vector<uint32_t>{0x13});
    mouse_event_release(ev, false, 40);
    std::vector<ScriptCall> end = mouse_events_poll_calls(ev, 35, 12, 50, 0);
    EXPECT_EQ(functions(end), (std::vector<uint32_t>{0x13, 0x14}));
    EXPECT_EQ(end[1].args, (std::vector<int32_t>{35, 12}));
    EXPECT_TRUE(mouse_events_poll_calls(ev, 35, 12, 60, 0).empty());
}

TEST(MouseEventsPoll, BothButtonsCancelTheDragAndCallTheCancelFunctions) {
    MouseEvents ev = tracked();
    ev.right.drag_mode = 1; // only drag mode 2 gets its cancel function
    ev.on_poll = 0x77;
    EXPECT_FALSE(mouse_event_press(ev, false, 5, 6, 1));
    mouse_events_poll_calls(ev, 40, 6, 300, 0);
    EXPECT_EQ(ev.left.drag, 2);
    EXPECT_TRUE(mouse_event_press(ev, true, 40, 6, 310));
    EXPECT_FALSE(ev.left.held || ev.right.held);
    std::vector<ScriptCall> calls = mouse_events_poll_calls(ev, 40, 6, 320, 0);
    ASSERT_EQ(functions(calls), (std::vector<uint32_t>{0x15, 0x77}));
    EXPECT_EQ(calls[0].args, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(calls[1].args, (std::vector<int32_t>{40, 6, 0, 0}));
    EXPECT_EQ(ev.left.drag, 0);
    EXPECT_EQ(ev.left.on_click, 0x11u) << "the functions stay";
}

TEST(Joystick, DirectionsAndButtonsMapToKeysInBothModes) {
    GamepadState pad;
    pad.x = 100;     // left
    pad.y = 60000;   // down
    pad.buttons = 8; // button 4: B
    EXPECT_EQ(joystick_bits(pad), kJoyLeft | kJoyDown | kJoyB);
    pad = GamepadState{};
    pad.buttons = 4; // button 3: A
    EXPECT_EQ(joystick_bits(pad), kJoyA);

    struct Case {
        int32_t mode;
        int device;
        uint32_t before, after;
        std::vector<std::pair<int32_t, bool>> keys;
    };
    const Case cases[] = {
        {1, 0, 0, kJoyA | kJoyUp, {{27, true}, {38, true}}},
        {1, 0, kJoyB, kJoyRight, {{13, false}, {39, true}}},
        {2, 0, 0, kJoyA | kJoyB | kJoyDown, {{'Z', true}, {'X', true}, {'M', true}}},
        {2, 1, kJoyLeft, kJoyA, {{39, true}, {100, false}}},
        {2, 1, 0, kJoyUp | kJoyRight, {{104, true}, {102, true}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, bool>> keys;
        for (KeyChange k : joystick_key_changes(c.mode, c.device, c.before, c.after)) {
            keys.push_back({k.vk, k.down});
        }
        EXPECT_EQ(keys, c.keys) << c.mode << " " << c.device;
    }
}

} // namespace
} // namespace tovrel::test
