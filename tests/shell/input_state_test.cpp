/*
 * Drives the shell's input record with made-up times in milliseconds, so its time limits can be
 * hit exactly without a clock. Presses, releases and wheel steps write live state into an
 * InputState; take_input_snapshot then fixes what is_held, take_recent_press and mouse_button_bits
 * answer from. A test that reads through those three therefore takes a snapshot after the input it
 * wants to see. Pointer mode and position change at once, without a snapshot.
 */
#include "shell/input_state.h"

#include <gtest/gtest.h>

namespace tovrel {
namespace {

// Buttons share the key_down and key_time arrays with keyboard keys, so these codes serve as
// indexes beside key codes.
constexpr int32_t kLeft = 130, kRight = 131, kMiddle = 136;

struct KeyCase {
    int32_t key;
    bool recorded;
    int32_t button; // the mouse code its release lets go of; 0 for none
};

TEST(InputState, TheKeyTableDecidesWhatAKeyRecordsAndReleases) {
    const KeyCase cases[] = {
        {13, true, kLeft},  {32, true, kLeft},   {88, true, kLeft}, {27, true, kRight},
        {90, true, kRight}, {16, true, kMiddle}, {65, true, 0},     {57, false, 0},
        {112, false, 0},    {88 + 1, true, 0},   {147, false, 0},
    };
    for (const KeyCase& c : cases) {
        InputState in;
        // All three buttons start held, so a release that lets go of one shows as a single 0. With
        // button 0 no code matches, and all three must stay down.
        in.key_down[kLeft] = in.key_down[kRight] = in.key_down[kMiddle] = 1;
        press_key(in, c.key, 50);
        EXPECT_EQ(in.key_down[size_t(c.key)] != 0, c.recorded) << c.key;
        // last_key is set even for keys such as 57 that are not recorded as down.
        EXPECT_EQ(in.last_key, c.key);
        release_key(in, c.key);
        EXPECT_EQ(in.key_down[size_t(c.key)], 0) << c.key;
        for (int32_t b : {kLeft, kRight, kMiddle}) {
            EXPECT_EQ(in.key_down[size_t(b)] == 0, b == c.button) << c.key << " / " << b;
        }
    }
}

TEST(InputState, EnterIsNoClickAndSpaceStopsBeingOneWithEraseOnSpace) {
    InputState in;
    EXPECT_TRUE(press_key(in, 13, 10).leave_skip);
    EXPECT_EQ(in.key_down[kLeft], 0);
    EXPECT_EQ(in.key_time[kLeft], 0);
    // The flag takes leave_skip away from Space, but the key itself is still recorded.
    in.erase_on_space = true;
    EXPECT_FALSE(press_key(in, 32, 10).leave_skip);
    EXPECT_EQ(in.key_down[32], 1);
}

TEST(InputState, ThreeQuickClicksAfterArmingAreSwallowedAndTheFourthCounts) {
    InputState in;
    arm_click_suppression(in, 1, 1000);
    EXPECT_FALSE(press_button(in, kLeft, 1100));
    // 1400 is 400 ms after arming, beyond the 350 ms at which a press counts at the end of this
    // test. It is swallowed because the wait runs on from the previous swallowed press, 300 ms
    // back.
    EXPECT_FALSE(press_button(in, kLeft, 1400));
    EXPECT_FALSE(press_button(in, kLeft, 1700));
    EXPECT_TRUE(press_button(in, kLeft, 1800));
    EXPECT_EQ(in.key_time[kLeft], 1800);

    arm_click_suppression(in, 1, 2000);
    EXPECT_TRUE(press_button(in, kRight, 2010)) << "not in the mask, and it disarms";
    EXPECT_TRUE(press_button(in, kLeft, 2020));
    arm_click_suppression(in, 1, 3000);
    EXPECT_TRUE(press_button(in, kLeft, 3350)) << "350 ms after arming";
}

TEST(InputState, ScriptsSeeTheSnapshotAndAPressIsTakenOnce) {
    InputState in;
    press_button(in, kLeft, 500);
    take_input_snapshot(in, false);
    press_button(in, kRight, 501); // after the snapshot
    EXPECT_TRUE(is_held(in, kLeft, 500));
    EXPECT_FALSE(is_held(in, kRight, 501));
    EXPECT_TRUE(take_recent_press(in, kLeft, 559));
    EXPECT_FALSE(take_recent_press(in, kLeft, 559));
    EXPECT_EQ(in.key_time[kRight], 501) << "the later press waits for the next snapshot";

    release_button(in, kLeft);
    release_button(in, kRight);
    take_input_snapshot(in, false);
    // The button is up, but its press at 501 keeps it held while less than 15 ms old: 515 - 501 =
    // 14, 516 - 501 = 15.
    EXPECT_TRUE(is_held(in, kRight, 515));
    EXPECT_FALSE(is_held(in, kRight, 516)) << "held for 15 ms after a press";
    EXPECT_FALSE(take_recent_press(in, kRight, 561)) << "60 ms old";
    EXPECT_EQ(in.key_time[kRight], 0) << "an old press is consumed all the same";
}

TEST(InputState, UnderTheLockTheSnapshotIsEmptyUnlessARequestRuns) {
    InputState in;
    in.locked = true;
    turn_wheel(in, 1, 40);
    press_key(in, 65, 40);
    take_input_snapshot(in, false);
    // Asking against the empty snapshot must not use up the wheel step, since the same question
    // succeeds after the next one. A step of 1 is read through code 33.
    EXPECT_FALSE(take_recent_press(in, 33, 40));
    EXPECT_FALSE(is_held(in, 65, 40));
    take_input_snapshot(in, true);
    EXPECT_TRUE(is_held(in, 65, 40));
    EXPECT_TRUE(take_recent_press(in, 33, 40));
    EXPECT_FALSE(take_recent_press(in, 34, 40));
}

TEST(InputState, MouseButtonBitsShowAWheelStepFor15Ms) {
    InputState in;
    turn_wheel(in, 1, 1000);
    press_button(in, kMiddle, 1000);
    take_input_snapshot(in, false);
    EXPECT_EQ(mouse_button_bits(in, 1000), 8 | 4);
    EXPECT_EQ(mouse_button_bits(in, 1014), 8 | 4);
    EXPECT_EQ(mouse_button_bits(in, 1015), 4) << "the middle button is still held";
    release_button(in, kMiddle);
    turn_wheel(in, -1, 1020);
    take_input_snapshot(in, false);
    // The middle button's press and the first wheel step are 21 ms old by now, so neither 4 nor 8
    // lingers.
    EXPECT_EQ(mouse_button_bits(in, 1021), 16);
}

TEST(InputState, KeysSwitchThePointerToTheKeyboardAndDisabledKeysChangeNothingElse) {
    InputState in;
    for (int32_t keeps : {16, 17, 32, 112, 123, 135}) {
        press_key(in, keeps, 5);
        EXPECT_EQ(in.pointer_mode, kPointerMouse) << keeps;
    }
    press_key(in, 39, 5);
    EXPECT_EQ(in.pointer_mode, kPointerKeyboard);
    EXPECT_EQ(take_last_key(in), 39);
    EXPECT_EQ(take_last_key(in), 0) << "reading it clears it";
    in.keys_disabled = true;
    // Set back by hand so that the switch made by the disabled key can be seen.
    in.pointer_mode = kPointerMouse;
    press_key(in, 65, 9);
    EXPECT_EQ(in.key_down[65], 0);
    EXPECT_EQ(in.key_time[65], 0);
    EXPECT_EQ(in.last_key, 0);
    EXPECT_EQ(in.pointer_mode, kPointerKeyboard);
}

TEST(InputState, AMoveOutOfKeyboardModeGivesThePointerBackAndTracksTheLeave) {
    InputState in;
    // The move returns false but still stores the point, which is why the next move to 10, 10
    // counts as none.
    EXPECT_FALSE(move_pointer(in, 10, 10)) << "already the mouse's";
    EXPECT_FALSE(in.tracking_leave);
    press_key(in, 39, 5);
    EXPECT_FALSE(move_pointer(in, 10, 10)) << "the same point is no move";
    EXPECT_EQ(in.pointer_mode, kPointerKeyboard);
    EXPECT_TRUE(move_pointer(in, 11, 10));
    EXPECT_EQ(in.pointer_mode, kPointerMouse);
    EXPECT_TRUE(in.tracking_leave);
    EXPECT_EQ(in.client_x, 11);
    pointer_left(in);
    EXPECT_FALSE(in.tracking_leave);
    EXPECT_FALSE(move_pointer(in, 30, 40)) << "in mouse mode a move starts nothing";
    EXPECT_FALSE(in.tracking_leave);
    EXPECT_EQ(in.client_y, 40);
}

} // namespace
} // namespace tovrel
