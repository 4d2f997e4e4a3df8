// The settings dialogs on a private X server: every kind of control drawn over
// the picture and in the screenshot, clicks, keys and a pad giving their
// steps, the dialog growing with the window. Skips where Xvfb is not installed.
#include "platform/sdl/sdl_platform.h"
#include "rgb_png.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kPictureWidth = 48;
constexpr int32_t kPictureHeight = 24;
// The grey of the game picture. It is well below the 0xC0 above which the tests count a pixel as
// the dialog's light face.
constexpr uint8_t kGround = 0x40;

// Sets only what the kinds share. Callers add the range, the items, the grouping or the picture
// themselves.
FormControl control(FormControlKind kind, int32_t id, std::string text, int32_t value = 0) {
    FormControl c;
    c.kind = kind;
    c.id = id;
    c.text = std::move(text);
    c.value = value;
    return c;
}

// One control of each kind; the red picture comes first so that the others
// can be found from it.
struct SampleDialog {
    // The view's picture control points into this buffer, so it must keep its size and outlive the
    // view. A copied SampleDialog would still point at the buffer of the first.
    std::vector<uint8_t> red;
    FormDialogView view;

    SampleDialog() : red(size_t(kPictureWidth) * kPictureHeight * 3, 0) {
        // Every third byte from index 2 is the red one, which makes each pixel pure red, the
        // colour red_box looks for.
        for (size_t i = 2; i < red.size(); i += 3) {
            red[i] = 0xFF; // blue, green, red
        }
        FormControl picture = control(FormControlKind::Picture, 1020, "");
        picture.width = kPictureWidth;
        picture.height = kPictureHeight;
        picture.pixels = red.data();
        picture.revision = 1;
        FormControl box = control(FormControlKind::Check, 1004, "既読のみ");
        // Puts the box to the right of the picture, where the click test finds it 16 pixels past
        // the picture's edge.
        box.same_line = true;
        FormControl locked = control(FormControlKind::Check, 1005, "選択肢後もスキップを継続", 1);
        locked.enabled = false;
        FormControl slider = control(FormControlKind::Slider, 1001, "画面効果", 1000);
        slider.max = 5000;
        slider.left = "高速";
        slider.right = "低速";
        FormControl window = control(FormControlKind::Radio, 1054, "ウインドウモード", 1);
        FormControl full = control(FormControlKind::Radio, 1055, "フルスクリーンモード");
        window.group = full.group = 1;
        full.same_line = true;
        FormControl fonts = control(FormControlKind::Combo, 1009, "フォント名");
        fonts.items = {"ＭＳ ゴシック", "IPAゴシック"};
        FormControl edit = control(FormControlKind::Edit, 1010, "エディタ設定");
        edit.edit = "abc";
        view.name = "SAMPLE";
        view.caption = "テスト設定";
        // The order matters to the tests: the link must lie right under the picture, the disabled
        // box is reached as controls[3], and the edit is looked for from the bottom up.
        view.pages.push_back(
            {"システム",
             {picture, box, control(FormControlKind::Link, 1012, "http://example.com/"), locked,
              slider, window, full, fonts,
              control(FormControlKind::Group, 0, "Ｈシーン（♂×♀）の動作"),
              control(FormControlKind::Text, 0,
                      "より新しいサポート情報は\n下記のホームページにて"
                      "ご確認ください。"),
              edit}});
        // The second page: each kind once more without texts, as a removed
        // label or an empty list leaves it.
        FormPage blank{"サウンド", {control(FormControlKind::Check, 1006, "音楽をＯＦＦ")}};
        for (FormControlKind kind :
             {FormControlKind::Slider, FormControlKind::Check, FormControlKind::Radio,
              FormControlKind::Combo, FormControlKind::Text, FormControlKind::Group,
              FormControlKind::Link, FormControlKind::Edit, FormControlKind::Picture}) {
            // Adding the kind to 1100 gives each control an ID of its own, which apply needs to
            // change one control and not several.
            blank.controls.push_back(control(kind, 1100 + int32_t(kind), ""));
        }
        view.pages.push_back(blank);
    }
};

// Both edges belong to the box, hence the + 1 in the sizes: left 10 and right 57 give a width of
// 48. The starting values, with right at -1, make an empty box of width 0.
struct Box {
    int32_t left = 0, top = 0, right = -1, bottom = -1; // inclusive
    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
};

// Gives each test an X server, a platform with a window showing plain grey, and a sample dialog.
// Tests push SDL events, let run pass them to the dialog, and look at the steps that come back or
// at the pixels of a screenshot.
class SdlFormDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.start()) {
            GTEST_SKIP() << "no Xvfb here";
        }
        // SDL reads these when it starts its video, so they must be set before the platform is
        // created.
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::string error;
        platform_ = SdlPlatform::create(error);
        ASSERT_NE(platform_, nullptr) << error;
        ASSERT_TRUE(platform_->create_window("dialog", kWidth, kHeight));
        // One plain frame, marked as changed all over, gives every test a known background around
        // the dialog.
        std::vector<uint8_t> page(size_t(kWidth) * kHeight * 3, kGround);
        WindowRect all{0, 0, kWidth, kHeight};
        FrameView f;
        f.pixels = page.data();
        f.width = kWidth;
        f.height = kHeight;
        f.stride = kWidth * 3;
        f.changed = &all;
        f.changed_count = 1;
        platform_->present(f);
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped the test, when there is no platform yet.
        if (platform_) {
            platform_->destroy_window();
        }
    }

    // Steps of the dialog with the events pumped between them; those that
    // were not None.
    std::vector<FormDialogStep> run(int steps) {
        // Each round takes one step of the dialog and then empties the event queue. Applying a
        // step at once means the next round already shows the changed value, as a real caller's
        // view would.
        std::vector<FormDialogStep> done;
        for (int i = 0; i < steps; ++i) {
            FormDialogStep step = platform_->form_dialog_step(dialog_.view);
            if (step.action != FormAction::None) {
                apply(step);
                done.push_back(step);
            }
            PlatformEvent event;
            while (platform_->poll_event(event)) {
                // Once set it stays set, so a test can ask at the end whether any menu opened on
                // the way.
                menu_opened_ = menu_opened_ || event.kind == EventKind::MenuOpened;
            }
        }
        return done;
    }

    // What a dialog's model does with a change: the view shows it.
    void apply(const FormDialogStep& step) {
        FormDialogView& view = dialog_.view;
        // For a tab step the value is the index of the page to show, not a value for a control.
        if (step.action == FormAction::Tab) {
            view.page = step.value;
        }
        for (FormPage& page : view.pages) {
            for (FormControl& c : page.controls) {
                // Looks through all pages, not just the one shown. Steps such as Ok, Cancel and
                // Link pass through here without changing anything.
                if (c.id != step.id) {
                    continue;
                }
                if (step.action == FormAction::Set) {
                    c.value = step.value;
                } else if (step.action == FormAction::Edit) {
                    c.edit = step.text;
                }
            }
        }
    }

    // Serves for press and release alike. SDL copies the event into its queue, so the local one
    // may go out of scope.
    void push_button(Uint32 type, uint8_t button, int32_t x, int32_t y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    // A click as the desktop gives it, a step for the press and some for the release.
    std::vector<FormDialogStep> click(int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT) {
        // The pointer rests on the spot for two steps before the press. Steps from the hover, the
        // press and the release are all collected, so one that comes at the wrong stage still
        // shows up in the caller's count.
        platform_->warp_mouse(x, y);
        std::vector<FormDialogStep> done = run(2);
        push_button(SDL_MOUSEBUTTONDOWN, button, x, y);
        for (const FormDialogStep& s : run(2)) {
            done.push_back(s);
        }
        push_button(SDL_MOUSEBUTTONUP, button, x, y);
        for (const FormDialogStep& s : run(3)) {
            done.push_back(s);
        }
        return done;
    }

    // Sends the press and the release, each followed by two steps of the dialog, and gathers what
    // both cause. The key symbol is derived from the scan code so that the two agree.
    std::vector<FormDialogStep> key(SDL_Scancode code) {
        std::vector<FormDialogStep> done;
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = code;
            e.key.keysym.sym = SDL_GetKeyFromScancode(code);
            SDL_PushEvent(&e);
            for (const FormDialogStep& s : run(2)) {
                done.push_back(s);
            }
        }
        return done;
    }

    Rgb screenshot() {
        std::string error;
        std::string path = (dir_.path() / "shot.png").string();
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. On
        // failure the image may be empty, so callers check its size or the red box before relying
        // on it.
        EXPECT_TRUE(platform_->write_screenshot(path, error)) << error;
        Rgb image;
        EXPECT_TRUE(read_rgb_png(path, image));
        return image;
    }

    // Where the pure red of the picture control lies.
    static Box red_box(const Rgb& image) {
        // Starts inside out, so the first red pixel sets all four edges. Without any red the width
        // comes out negative (-640 for a 640 wide image), which fails the callers' comparison with
        // the picture's width.
        Box box{image.width, image.height, -1, -1};
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
                // Only exact red counts; pixels blended with their surroundings at a scaled edge
                // are left out.
                if (p[0] == 0xFF && p[1] == 0 && p[2] == 0) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
            }
        }
        return box;
    }

    XvfbServer server_;
    std::unique_ptr<SdlPlatform> platform_;
    SampleDialog dialog_;
    bool menu_opened_ = false;
    TempDir dir_;
};

// Finds the platform's window by its title, since the tests need the SDL handle to resize it. SDL
// numbers windows from 1 upwards, so trying the first 63 IDs is enough here; null when none
// matches.
SDL_Window* window_named(const std::string& title) {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && title == SDL_GetWindowTitle(window)) {
            return window;
        }
    }
    return nullptr;
}

// Takes the green byte, which equals the grey level wherever the three colours are the same and is
// 0 in the red picture. The position must lie inside the image, as nothing checks it.
uint8_t grey_at(const Rgb& image, int32_t x, int32_t y) {
    return image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3 + 1];
}

TEST_F(SdlFormDialog, EveryKindOfControlIsDrawnOverThePictureAndShot) {
    EXPECT_TRUE(run(6).empty()) << "nothing happened: every step is None";
    Rgb shot = screenshot();
    ASSERT_EQ(shot.width, kWidth);
    Box red = red_box(shot);
    EXPECT_EQ(red.width(), kPictureWidth) << "the picture control at its own size";
    EXPECT_EQ(red.height(), kPictureHeight);
    EXPECT_EQ(grey_at(shot, 2, 2), kGround) << "the game picture around the dialog";
    size_t light = 0;
    // Samples 119 rows of 120 pixels, 14280 in all, and more than half of them must be light. The
    // rest leaves room for texts and control borders.
    for (int32_t y = red.bottom + 1; y < red.bottom + 120; ++y) {
        for (int32_t x = red.left; x < red.left + 120; ++x) {
            light += grey_at(shot, x, y) > 0xC0 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 120u * 119 / 2) << "the dialog's face under the picture";

    // The same dialog with the box enabled: only the box changes, darker.
    FormControl& locked = dialog_.view.pages[0].controls[3];
    locked.enabled = true;
    run(2);
    Rgb enabled = screenshot();
    ASSERT_EQ(enabled.pixels.size(), shot.pixels.size());
    // Both start at the lightest value and sink to the darkest pixel among those that changed. The
    // loop compares green bytes only, one for each pixel.
    uint8_t darkest_disabled = 0xFF, darkest_enabled = 0xFF;
    size_t differing = 0;
    for (size_t i = 1; i < shot.pixels.size(); i += 3) {
        if (shot.pixels[i] != enabled.pixels[i]) {
            ++differing;
            darkest_disabled = std::min(darkest_disabled, shot.pixels[i]);
            darkest_enabled = std::min(darkest_enabled, enabled.pixels[i]);
        }
    }
    EXPECT_GT(differing, 50u);
    EXPECT_GT(darkest_disabled, darkest_enabled + 0x30) << "the disabled box is greyed";
}

TEST_F(SdlFormDialog, ClicksAndKeysGiveTheirSteps) {
    run(4);
    Box red = red_box(screenshot());
    ASSERT_EQ(red.width(), kPictureWidth);
    // Asks for exactly one step, so a click that does the right thing and something else besides
    // fails as well.
    auto only = [](const std::vector<FormDialogStep>& steps, FormAction action, int32_t id,
                   int32_t value) {
        return steps.size() == 1 && steps[0].action == action && steps[0].id == id &&
               steps[0].value == value;
    };
    // The box beside the picture, the link under it, a right click on the
    // picture, the second tab above it.
    platform_->warp_mouse(red.left + 4, red.top + 4);
    // Remembers the cursor shown over the picture, to be compared with the one over the link.
    run(3);
    SDL_Cursor* arrow = SDL_GetCursor(); // over the picture
    // All places are offsets from the red picture, so the test does not depend on where the dialog
    // sits in the window.
    std::vector<FormDialogStep> box = click(red.right + 16, red.top + 10);
    EXPECT_TRUE(only(box, FormAction::Set, 1004, 1)) << box.size();
    std::vector<FormDialogStep> link = click(red.left + 30, red.bottom + 14);
    EXPECT_TRUE(only(link, FormAction::Link, 1012, 0)) << link.size();
    EXPECT_NE(SDL_GetCursor(), arrow) << "the hand over the link";
    std::vector<FormDialogStep> right = click(red.left + 4, red.top + 4, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(only(right, FormAction::Cancel, 0, 0)) << right.size();
    // Must come last of the clicks: apply turns to the second page, where there is no red picture
    // and the offsets mean nothing.
    std::vector<FormDialogStep> tab = click(red.left + 110, red.top - 15);
    EXPECT_TRUE(only(tab, FormAction::Tab, 0, 1)) << tab.size();

    struct Case {
        SDL_Scancode key;
        FormAction action;
    };
    for (Case c :
         {Case{SDL_SCANCODE_RETURN, FormAction::Ok}, Case{SDL_SCANCODE_ESCAPE, FormAction::Cancel},
          Case{SDL_SCANCODE_KP_ENTER, FormAction::Ok}}) {
        // The fixture does not close the dialog on Ok or Cancel, so the same one is stepped on and
        // takes the next key.
        run(2);
        std::vector<FormDialogStep> steps = key(c.key);
        EXPECT_TRUE(only(steps, c.action, 0, 0)) << int(c.key) << " " << steps.size();
    }
}

TEST_F(SdlFormDialog, TypingInTheEditGivesItsText) {
    run(4);
    Box red = red_box(screenshot());
    ASSERT_EQ(red.width(), kPictureWidth);
    // The edit is the last control: found by its white field under the text.
    Rgb shot = screenshot();
    int32_t field_y = -1, field_x = -1;
    // Goes up from the bottom and looks for 40 white pixels side by side, white again 4 rows
    // higher, which thin lines and letters do not give. Places close to the left edge are passed
    // over. A run starting at x 200 in row 400 gives a click at 220, 398, inside the field.
    for (int32_t y = shot.height - 1; y > red.bottom && field_y < 0; --y) {
        for (int32_t x = red.left; x < shot.width - 40; ++x) {
            bool white = true;
            for (int32_t k = 0; k < 40 && white; ++k) {
                white = grey_at(shot, x + k, y) == 0xFF && grey_at(shot, x + k, y - 4) == 0xFF;
            }
            if (white && x > red.left + 40) {
                field_x = x + 20;
                field_y = y - 2;
                break;
            }
        }
    }
    ASSERT_GT(field_y, 0);
    click(field_x, field_y);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The wide letter takes three bytes in UTF-8 and fits with its end mark into the event's 32
    // bytes.
    std::strcpy(e.text.text, "ｘ");
    SDL_PushEvent(&e);
    std::vector<FormDialogStep> steps = run(3);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].action, FormAction::Edit);
    EXPECT_EQ(steps[0].id, 1010);
    // The step carries the whole new text of the field, not only the letter typed.
    EXPECT_EQ(steps[0].text, "abcｘ");
}

TEST_F(SdlFormDialog, TheDialogGrowsWithTheWindowAndShrinksToFitASmallOne) {
    run(4);
    EXPECT_EQ(red_box(screenshot()).width(), kPictureWidth);
    struct Case {
        int32_t width, height;
        bool wider;
    };
    // The second size follows directly on the first, so the dialog must also shrink from its
    // doubled state. At 1280 by 960 the 48 pixel picture is 96 wide; at 320 by 240 it must be
    // narrower than 48.
    for (Case c : {Case{kWidth * 2, kHeight * 2, true}, Case{320, 240, false}}) {
        SDL_SetWindowSize(window_named("dialog"), c.width, c.height);
        // The new size comes back through the X server, so more rounds are given than elsewhere.
        // The check of the screenshot's width shows that it has arrived.
        run(8);
        Rgb shot = screenshot();
        ASSERT_EQ(shot.width, c.width);
        Box red = red_box(shot);
        if (c.wider) {
            EXPECT_EQ(red.width(), kPictureWidth * 2) << "twice the window, twice the dialog";
        } else {
            EXPECT_LT(red.width(), kPictureWidth) << "drawn smaller to fit";
            EXPECT_GE(red.left, 0);
        }
    }
}

TEST_F(SdlFormDialog, TabMovesBetweenControlsAndSpaceTicksABox) {
    dialog_.view.pages = {{"",
                           {control(FormControlKind::Check, 1004, "アンチエイリアス"),
                            control(FormControlKind::Check, 1005, "影付き"),
                            control(FormControlKind::Check, 1006, "縁取り")}}};
    run(4);
    // The focus starts on box 1004; Tab goes to 1005 and the down arrow to 1006. The steps of all
    // three keys are gathered, so moving the focus must give none and only Space gives a Set.
    std::vector<FormDialogStep> steps = key(SDL_SCANCODE_TAB);
    for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_SPACE}) {
        for (const FormDialogStep& s : key(k)) {
            steps.push_back(s);
        }
    }
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].action, FormAction::Set);
    EXPECT_EQ(steps[0].id, 1006) << "Tab and the down arrow went two boxes on";
    EXPECT_EQ(steps[0].value, 1);
}

TEST_F(SdlFormDialog, AListOpensChoosesAndEscapeShutsItBeforeTheDialog) {
    FormControl list = control(FormControlKind::Combo, 1009, "フォント名");
    list.items = {"ＭＳ ゴシック", "IPAゴシック", "IPA明朝"};
    dialog_.view.pages = {{"", {list}}};
    run(4);
    std::vector<FormDialogStep> steps;
    auto keys = [&](std::initializer_list<SDL_Scancode> codes) {
        // Each call starts with an empty list, so the checks after it see only the steps of its
        // own keys.
        steps.clear();
        for (SDL_Scancode k : codes) {
            for (const FormDialogStep& s : key(k)) {
                steps.push_back(s);
            }
        }
    };
    // Space opens the list, Down goes from entry 0 to entry 1 and Space chooses it. One step in
    // all means that moving within the open list reports nothing.
    keys({SDL_SCANCODE_SPACE, SDL_SCANCODE_DOWN, SDL_SCANCODE_SPACE});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].action, FormAction::Set);
    EXPECT_EQ(steps[0].id, 1009);
    EXPECT_EQ(steps[0].value, 1) << "the entry under the chosen one";
    keys({SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE});
    EXPECT_TRUE(steps.empty()) << "Esc shut the list only";
    // The same key again, now with the list shut, reaches the dialog itself and cancels it.
    keys({SDL_SCANCODE_ESCAPE});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].action, FormAction::Cancel);
}

TEST_F(SdlFormDialog, TheMenuBarAnswersNothingWhileADialogIsOpen) {
    MenuBarView bar;
    bar.menus.push_back({"ファイル(F)", {{40009, "セーブ(S)", true, false}}});
    platform_->set_menu_bar(bar);
    int32_t bar_height = platform_->menu_bar_height();
    ASSERT_GT(bar_height, 10);
    run(4);
    Rgb shot = screenshot();
    // The screenshot counts rows from the top of the bar, so half the bar's height lies inside it.
    // Anything above 0x80 cannot be the game picture's grey of 0x40.
    EXPECT_GT(grey_at(shot, kWidth - 20, bar_height / 2), 0x80) << "the bar is drawn";
    // The title of the menu, in picture positions above the picture.
    EXPECT_TRUE(click(20, -bar_height / 2).empty());
    // The event flag catches a menu that opened and shut again during the click; menu_open tells
    // only the state at the end.
    EXPECT_FALSE(menu_opened_);
    EXPECT_FALSE(platform_->menu_open());
}

// A pad's buttons as SDL's virtual controller gives them.
class VirtualPad {
  public:
    VirtualPad() {
        int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0 && SDL_IsGameController(index)) {
            joystick_ = SDL_JoystickOpen(index);
        }
        // Kept even when the joystick was not opened, so that the destructor still detaches a
        // device that SDL attached but does not see as a game controller.
        index_ = index;
    }
    ~VirtualPad() {
        if (joystick_) {
            SDL_JoystickClose(joystick_);
        }
        if (index_ >= 0) {
            SDL_JoystickDetachVirtual(index_);
        }
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    bool ready() const { return joystick_ != nullptr; }
    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }

  private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlFormDialog, APadAloneMovesASliderAndPressesOk) {
    FormControl slider = control(FormControlKind::Slider, 1002, "文字表示", 1000);
    slider.max = 5000;
    dialog_.view.pages = {{"", {slider}}};
    // A local of the test, so it is detached before TearDown destroys the window.
    VirtualPad pad;
    if (!pad.ready()) {
        GTEST_SKIP() << "no virtual controller in this SDL";
    }
    run(4);
    std::vector<FormDialogStep> steps;
    // Holds the button for three steps and lets it go for three, so each press is seen as down and
    // then up before the next one.
    auto press = [&](SDL_GameControllerButton button) {
        pad.set(button, true);
        for (const FormDialogStep& s : run(3)) {
            steps.push_back(s);
        }
        pad.set(button, false);
        for (const FormDialogStep& s : run(3)) {
            steps.push_back(s);
        }
    };
    // The slider has the focus: A takes it, right twice, A lets it go.
    for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                       SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A}) {
        press(b);
    }
    // Four presses but two steps: the A presses that take and release the slider report nothing.
    ASSERT_EQ(steps.size(), 2u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].action, FormAction::Set);
        EXPECT_EQ(steps[i].id, 1002);
        // A hundredth of 5000 is 50, so 1000 becomes 1050 and then 1100. The second press builds
        // on the first because apply has put the new value into the view.
        EXPECT_EQ(steps[i].value, 1050 + 50 * int32_t(i)) << "a hundredth of the range a press";
    }
    steps.clear();
    // With the slider let go, Down moves the focus on to the OK button instead of working on the
    // slider, and A presses it.
    for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A}) {
        press(b);
    }
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].action, FormAction::Ok);
}

TEST_F(SdlFormDialog, TheSlotChooserIsInTheScreenshotAndGrowsWithTheWindow) {
    SlotDialogView view;
    view.caption = "データのロード";
    view.headers = {"No", "日時", "コメント", "章題", "NEW"};
    // One width for each header, in the same order; together they make 600.
    view.widths = {40, 160, 240, 120, 40};
    view.tabs = {"Page 1"};
    view.ok_label = "ロード";
    for (int i = 0; i < 3; ++i) {
        PlatformEvent event;
        ASSERT_EQ(platform_->slot_dialog_step(view).action, SlotDialogAction::None);
        // Nothing is looked at here; the loop only empties the queue between two steps.
        while (platform_->poll_event(event)) {
        }
    }
    Rgb shot = screenshot();
    EXPECT_EQ(grey_at(shot, 2, 2), kGround);
    EXPECT_GT(grey_at(shot, kWidth / 2, kHeight / 2), 0xC0) << "the chooser over the picture";
    // Twice the window: the chooser (640 wide at first) reaches near its left edge.
    SDL_SetWindowSize(window_named("dialog"), kWidth * 2, kHeight * 2);
    for (int i = 0; i < 8; ++i) {
        PlatformEvent event;
        platform_->slot_dialog_step(view);
        while (platform_->poll_event(event)) {
        }
    }
    shot = screenshot();
    ASSERT_EQ(shot.width, kWidth * 2);
    int32_t light = 0;
    for (int32_t y = 200; y < kHeight * 2 - 200; ++y) {
        // Column 100 is checked over rows 200 to 759, 560 in all, and more than 280 must be light.
        // A chooser still 640 wide and centred in the 1280 wide window would begin at 320 and
        // leave this column grey.
        light += grey_at(shot, 100, y) > 0xC0 ? 1 : 0;
    }
    EXPECT_GT(light, (kHeight * 2 - 400) / 2);
}

} // namespace
} // namespace tovrel::test
