/*
 * Decides what one poll of a thread's buttons does. Focus moves first and a key may pick a button;
 * then at most one script function is chosen, in the order wheel, button click, left, right,
 * middle, leave, enter. Hover and click states stay in the buttons between polls, so a button must
 * be left in one poll before another can be entered in a later one. The result only describes the
 * call and the pointer change; the caller carries them out.
 */
#include "shell/buttons.h"

#include <algorithm>
#include <climits>

namespace tovrel {
namespace {

enum class Direction { Left, Up, Right, Down, None };

constexpr int32_t kBeyondMargin = 16;

Direction direction_of(int32_t key) {
    switch (key) {
    case 37:
    case 100:
        return Direction::Left;
    case 38:
    case 104:
        return Direction::Up;
    case 39:
    case 102:
        return Direction::Right;
    case 40:
    case 98:
        return Direction::Down;
    default:
        return Direction::None;
    }
}

// The right and lower edges lie outside: x 10 with width 5 covers 10 to 14.
bool contains(const Button& b, int32_t x, int32_t y) {
    return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}

std::pair<int32_t, int32_t> centre(const Button& b) {
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// The gap between the facing edges when c lies in the direction from f, and
// whether the two overlap across it by more than half of either one's size.
struct Facing {
    int32_t gap;
    bool overlaps;
};

// Going right from f with y 0..20, a c with y 14..24 shares 6 pixels, and 12 > 10 counts as
// overlapping; with y 15..25 it shares 5, and 10 > 10 does not. A negative gap means c is not
// wholly beyond f in that direction.
Facing facing(const Button& f, const Button& c, Direction d) {
    bool horizontal = d == Direction::Left || d == Direction::Right;
    int32_t f0 = horizontal ? f.y : f.x, f1 = f0 + (horizontal ? f.height : f.width);
    int32_t c0 = horizontal ? c.y : c.x, c1 = c0 + (horizontal ? c.height : c.width);
    int32_t overlap = std::min(f1, c1) - std::max(f0, c0);
    bool overlaps = overlap * 2 > f1 - f0 || overlap * 2 > c1 - c0;
    switch (d) {
    case Direction::Left:
        return {f.x - (c.x + c.width), overlaps};
    case Direction::Right:
        return {c.x - (f.x + f.width), overlaps};
    case Direction::Up:
        return {f.y - (c.y + c.height), overlaps};
    default:
        return {c.y - (f.y + f.height), overlaps};
    }
}

// Both indices are set because focus is cleared when the mouse takes over, while keyboard_focus
// remains for the keyboard to resume from.
void take_focus(ThreadButtons& tb, int32_t index, ButtonPollResult& r) {
    tb.focus = tb.keyboard_focus = index;
    r.move_pointer = centre(tb.buttons[size_t(index)]);
}

// The button the key belongs to: the focused one when it has the key, else the first.
int32_t button_with_key(const ThreadButtons& tb, int32_t key) {
    // When several buttons share a key, this keeps the press on the focused one.
    if (tb.focus >= 0 && tb.buttons[size_t(tb.focus)].key == key) {
        return tb.focus;
    }
    for (size_t i = 0; i < tb.buttons.size(); ++i) {
        if (tb.buttons[i].key == key) {
            return int32_t(i);
        }
    }
    return -1;
}

ScriptCall button_call(uint32_t function, const Button& b) {
    return {function, {b.id, b.x, b.y, b.width, b.height}};
}

} // namespace

bool is_cursor_key(int32_t key) {
    return direction_of(key) != Direction::None;
}

int32_t next_focus(const ThreadButtons& tb, int32_t from, int32_t key) {
    Direction d = direction_of(key);
    if (d == Direction::None || from < 0 || size_t(from) >= tb.buttons.size()) {
        return -1;
    }
    const Button& f = tb.buttons[size_t(from)];
    int32_t best = -1, best_gap = INT32_MAX;
    int32_t far = -1, far_gap = INT32_MAX;
    for (size_t i = 0; i < tb.buttons.size(); ++i) {
        const Button& c = tb.buttons[i];
        // Buttons without a key can be hovered and clicked but are never reached by cursor keys.
        if (int32_t(i) == from || c.key == 0) {
            continue;
        }
        Facing fc = facing(f, c, d);
        // The strict comparison keeps the button registered first when two gaps are equal.
        if (fc.overlaps && fc.gap >= 0 && fc.gap < best_gap) {
            best = int32_t(i), best_gap = fc.gap;
        }
        // Ignores the overlap; a gap of 16 is not enough, 17 is.
        if (fc.gap > kBeyondMargin && fc.gap < far_gap) {
            far = int32_t(i), far_gap = fc.gap;
        }
    }
    // An overlapping button 300 pixels away still wins over a diagonal one at 20.
    return best >= 0 ? best : far;
}

ButtonPollResult poll_buttons(ThreadButtons& tb, const ButtonPollInput& in) {
    ButtonPollResult r;
    std::vector<Button>& list = tb.buttons;
    if (in.pointer_is_mouse) {
        tb.focus = -1;
    } else if (tb.focus >= 0) {
        // With no cursor key next_focus gives -1, and the focus stays where it is.
        if (int32_t next = next_focus(tb, tb.focus, in.key); next >= 0) {
            take_focus(tb, next, r);
        }
    } else {
        int32_t first = -1;
        for (size_t i = 0; i < list.size() && first < 0; ++i) {
            first = list[i].key != 0 ? int32_t(i) : -1;
        }
        // The keyboard resumes at its last button if that index still exists, else at the first
        // button with a key.
        int32_t k = tb.keyboard_focus >= 0 && size_t(tb.keyboard_focus) < list.size()
                        ? tb.keyboard_focus
                        : first;
        if (k >= 0) {
            take_focus(tb, k, r);
        }
    }

    int32_t key_clicked = -1;
    if (in.key != 0 && !is_cursor_key(in.key)) {
        if (int32_t k = button_with_key(tb, in.key); k >= 0) {
            take_focus(tb, k, r);
            // A key clicks only a button that is already hovered; otherwise the press just moves
            // focus and pointer there.
            if (list[size_t(k)].state == 1) {
                key_clicked = k;
            }
        }
    }

    if (tb.wheel != 0 && in.wheel_bits != 0) {
        // The wheel ends the pass, so a click in the same input gets no call.
        r.call = ScriptCall{tb.wheel, {in.x, in.y, int32_t(in.wheel_bits)}};
        return r;
    }
    if (in.left || key_clicked >= 0) {
        // A left click goes to the button marked hovered by an earlier poll, not to whatever lies
        // under the pointer now.
        auto hovered = key_clicked >= 0
                           ? list.begin() + key_clicked
                           : std::find_if(list.begin(), list.end(),
                                          [](const Button& b) { return b.state == 1; });
        if (hovered != list.end()) {
            // State 2 bars another click until the pointer has left and come back; meanwhile left
            // clicks fall to the general left handler.
            hovered->state = 2;
            if (hovered->click != 0) {
                r.call = button_call(hovered->click, *hovered);
            }
            r.pointer_to_mouse = true;
            return r;
        }
        if (in.left && tb.left != 0) {
            r.call = ScriptCall{tb.left, {in.x, in.y}};
            return r;
        }
    }
    if (in.right && tb.right != 0) {
        r.call = ScriptCall{tb.right, {in.x, in.y}};
        return r;
    }
    if (in.middle && tb.middle != 0) {
        r.call = ScriptCall{tb.middle, {in.x, in.y}};
        return r;
    }
    for (Button& b : list) {
        if (b.state != 0 && !contains(b, in.x, in.y)) {
            b.state = 0;
            if (b.leave != 0) {
                r.call = button_call(b.leave, b);
            }
            // Returns even without a leave function, so at most one button is left per poll.
            return r;
        }
    }
    bool any_hovered =
        std::any_of(list.begin(), list.end(), [](const Button& b) { return b.state != 0; });
    // A clicked button counts as hovered too, so nothing else is entered while the pointer stays
    // on it.
    if (!any_hovered) {
        for (size_t i = 0; i < list.size(); ++i) {
            Button& b = list[i];
            if (contains(b, in.x, in.y)) {
                b.state = 1;
                if (b.enter != 0) {
                    r.call = button_call(b.enter, b);
                }
                // Lets the cursor keys start from the button under the pointer; the next poll in
                // mouse mode clears this again.
                if (b.key != 0) {
                    tb.focus = int32_t(i);
                }
                break;
            }
        }
    }
    return r;
}

} // namespace tovrel
