/*
 * Drives an SDL2 desktop window for the runtime: SDL events become entries in the pending_ queue,
 * and frames become drawings on the window's renderer. poll_event and wait_for_event feed
 * translate, which appends zero or more entries that poll_event hands out one at a time. Drawing
 * goes from present through the presenter to show_texture and draw_window, which adds the menu
 * bar, status strip or an open dialog and may itself queue menu events. Positions pass through
 * three spaces: window points, renderer pixels and picture pixels; layout_output divides the
 * window between them after a size change. create must come first, and teardown runs from the
 * things drawn with a renderer to the renderer, its window and finally SDL.
 */
#include "platform/sdl/sdl_platform.h"

#include "platform/process.h"
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/sdl_renderer_choice.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature. The feature
// test has a line of its own because a preprocessor without __has_feature could not parse the
// call, even behind a defined() on the same line.
#define TOVREL_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVREL_LEAK_CHECKER 1
#endif
#endif
#ifdef TOVREL_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace tovrel {
namespace {

// In window points. The notice window is created without the resizable flag, so it keeps this
// size.
constexpr int kNoticeWidth = 360;
constexpr int kNoticeHeight = 90;

// The graphics driver keeps allocations of a texture in its own state; SDL
// unloads the driver when it quits, after which the leak checker of sanitised
// builds would take them for ours.
class DriverAllocations {
  public:
    // The leak checker counts these calls per thread, so guards may nest: present holds one while
    // draw_window opens another, and checking resumes when the outermost one ends.
    DriverAllocations() {
#ifdef TOVREL_LEAK_CHECKER
        __lsan_disable();
#endif
    }
    ~DriverAllocations() {
#ifdef TOVREL_LEAK_CHECKER
        __lsan_enable();
#endif
    }
    // A copy would call enable a second time for one disable and upset the checker's count.
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

// The desktop's renderer, or SDL's own software one where there is none or
// where the desktop's draws on the processor.
SDL_Renderer* make_renderer(SDL_Window* window) {
    // A probed OpenGL driver that is let go again keeps some of its state.
    DriverAllocations driver;
    return make_window_renderer(window);
}

// The order of the buttons carries meaning: message_box uses the index as SDL's button id and
// reads the answer back from it. The list must not be empty, since escape_answer takes its last
// entry.
struct BoxLayout {
    Uint32 icon;
    // Left to right; the first is chosen by Enter, the last by Escape.
    std::vector<std::pair<BoxAnswer, const char*>> buttons;
};

// The buttons of each kind are those the headless backend accepts.
BoxLayout layout_of(BoxKind kind) {
    switch (kind) {
    case BoxKind::ErrorRetry:
        return {SDL_MESSAGEBOX_ERROR,
                {{BoxAnswer::Retry, "再試行"}, {BoxAnswer::Cancel, "キャンセル"}}};
    case BoxKind::Error:
        return {SDL_MESSAGEBOX_ERROR, {{BoxAnswer::Ok, "OK"}}};
    case BoxKind::Warning:
        return {SDL_MESSAGEBOX_WARNING, {{BoxAnswer::Ok, "OK"}}};
    case BoxKind::Information:
        return {SDL_MESSAGEBOX_INFORMATION, {{BoxAnswer::Ok, "OK"}}};
    case BoxKind::Question:
        // SDL has no question icon; the information icon is the nearest.
        return {SDL_MESSAGEBOX_INFORMATION, {{BoxAnswer::Yes, "はい"}, {BoxAnswer::No, "いいえ"}}};
    }
    // Reached only by a value outside the cases above; one button keeps the list from being empty.
    return {SDL_MESSAGEBOX_INFORMATION, {{BoxAnswer::Ok, "OK"}}};
}

// What a box answers when it cannot be shown: the same as closing it.
BoxAnswer escape_answer(const BoxLayout& layout) {
    // ErrorRetry gives Cancel and Question gives No; with a single button it is Ok.
    return layout.buttons.back().first;
}

} // namespace

// Each hint is set before the subsystem that reads it starts. Without video there is no platform:
// the caller gets null and SDL's message in error.
std::unique_ptr<SdlPlatform> SdlPlatform::create(std::string& error) {
    // Ctrl-C in the terminal ends the program instead of asking to close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that brings the window to the front counts, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
    // From here on the destructor has SDL to shut down.
    platform->video_started_ = true;
    // Controllers by the place of their buttons, whatever their labels say.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // Controllers are read when the game polls them (poll_event, read_gamepad):
    // left to SDL, a connected one would be polled every millisecond inside
    // every wait for an event.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // Failing here is not fatal: gamepads_ stays null, and poll_event and before_exit then skip
    // the controllers.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        platform->gamepads_ = std::make_unique<SdlGamepads>();
    }
    return platform;
}

SdlPlatform::~SdlPlatform() {
    before_exit();
}

// Windows and renderers go while video still runs, and the gamepads object before its subsystem.
// gamepads_ and video_started_ are cleared on the way, so the destructor's call after an earlier
// one does not quit SDL twice.
void SdlPlatform::before_exit() {
    audio_.close();
    destroy_window();
    if (gamepads_) {
        gamepads_.reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (video_started_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        video_started_ = false;
    }
}

// Without a window x and y keep the caller's values.
bool SdlPlatform::window_position(int32_t& x, int32_t& y) {
    if (!window_) {
        return false;
    }
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    x = wx;
    y = wy;
    return true;
}

void SdlPlatform::move_window(int32_t x, int32_t y) {
    if (window_) {
        SDL_SetWindowPosition(window_, x, y);
    }
}

// Builds the smallest rectangle around the displays. With 1920 x 1080 at (0, 0) and 1280 x 1024 at
// (-1280, 0) it runs from -1280 to 1920 across and from 0 to 1080 down.
DesktopArea SdlPlatform::desktop_area() {
    DesktopArea area{0, 0, 0, 0};
    int screens = SDL_GetNumVideoDisplays();
    for (int i = 0; i < screens; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) {
            continue;
        }
        // Zero width means no display has been taken yet. The first one replaces the zeros instead
        // of joining them, which would pull the point (0, 0) into the result.
        if (area.right == area.left) {
            area = {r.x, r.y, r.x + r.w, r.y + r.h};
            continue;
        }
        area.left = std::min(area.left, r.x);
        area.top = std::min(area.top, r.y);
        area.right = std::max(area.right, r.x + r.w);
        area.bottom = std::max(area.bottom, r.y + r.h);
    }
    // No display could be read, so the base class answers.
    if (area.right == area.left) {
        return Platform::desktop_area();
    }
    return area;
}

// True means that there is a window, not that it has a renderer: without one presenter_ stays null
// and present does nothing. The previous window goes first, and with it the menu bar and status
// strip, which have to be set again.
bool SdlPlatform::create_window(std::string_view title, int32_t width, int32_t height) {
    destroy_window();
    // SDL wants a terminated string, which a string_view does not promise.
    std::string name(title);
    window_ = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "tovrel: no window: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = make_renderer(window_);
    clear_to_black();
    // Start values that hold when there is no renderer; otherwise layout_output replaces them with
    // the size SDL really gave.
    window_width_ = width;
    window_height_ = height;
    if (renderer_) {
        DriverAllocations driver;
        presenter_ = std::make_unique<SdlPresenter>(renderer_, SDL_GetWindowPixelFormat(window_));
        presenter_->set_picture_size(width, height);
        layout_output();
    }
    return true;
}

const std::vector<uint8_t>& SdlPlatform::window_image() const {
    // Static, so that the returned reference has something lasting to refer to when there is no
    // presenter.
    static const std::vector<uint8_t> none;
    return presenter_ ? presenter_->picture() : none;
}

void SdlPlatform::layout_output() {
    if (!presenter_) {
        return;
    }
    // A new size may give the renderer a new window image.
    if (imgui_) {
        imgui_->forget_overlay();
    }
    // The output size is in renderer pixels and the window size in points; on a high-density
    // display the first is larger.
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    // The menu bar above the picture, the status strip below it.
    int strip = status_bar_ && !full_screen_ ? kStatusBarHeight : 0;
    // In full screen the bar shows only over the picture, when revealed.
    int bar = full_screen_ ? 0 : bar_height_;
    window_width_ = ww;
    // At least 1, so that a window lower than its bar and strip still has a picture area of
    // positive height.
    window_height_ = std::max(wh - strip - bar, 1);
    // Points scaled to pixels. A window 524 points high with 1048 pixels, a bar of 20 and a strip
    // of 24 gives 40 and 48 pixels, leaving the picture 480 points or 960 pixels.
    int pixel_strip = wh > 0 ? strip * oh / wh : 0;
    int pixel_bar = wh > 0 ? bar * oh / wh : 0;
    presenter_->set_output(pixel_bar, ow, std::max(oh - pixel_strip - pixel_bar, 1));
}

void SdlPlatform::to_picture(int32_t x, int32_t y, int32_t& px, int32_t& py) const {
    // The position comes back unchanged when there is nothing to convert it with.
    px = x;
    py = y;
    if (!presenter_ || window_width_ <= 0) {
        return;
    }
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww > 0 && wh > 0) {
        // Points to pixels first: x = 100 in a window 640 points and 1280 pixels wide becomes 200.
        // The product is taken in 64 bits so that it cannot overflow.
        presenter_->to_picture(int32_t(int64_t{x} * ow / ww), int32_t(int64_t{y} * oh / wh), px,
                               py);
    }
}

void SdlPlatform::present(const FrameView& frame) {
    if (!presenter_ || frame.changed_count == 0) {
        return;
    }
    DriverAllocations driver;
    // False from the presenter means that there is nothing new to show, and the window is left
    // alone.
    if (presenter_->update(frame)) {
        show_texture();
    }
}

void SdlPlatform::show_texture() {
    if (!presenter_) {
        clear_to_black();
        return;
    }
    draw_window();
    SDL_RenderPresent(renderer_);
}

void SdlPlatform::draw_window() {
    DriverAllocations driver;
    // An open dialog's last frame is replayed over the whole picture instead of building a new
    // one, so drawing here neither advances the dialog nor yields menu commands.
    if (dialog_shown_ && imgui_) {
        presenter_->draw(true);
        imgui_->redraw_last_frame();
        return;
    }
    if (!imgui_ || (!status_bar_ && !menu_bar_shown())) {
        presenter_->draw(imgui_ != nullptr);
        return;
    }
    last_overlay_ms_ = SDL_GetTicks64();
    // Read before build_overlay, which can open or close a menu; comparing the two states below
    // reports an opening once, not on every frame.
    bool was_open = imgui_->menu_open();
    // An empty bar view or a null status leaves that part out. The last argument is the strip's
    // top edge: a bar of 20 over a picture of 480 puts it at 500.
    int32_t chosen =
        imgui_->build_overlay(menu_bar_shown() ? menu_bar_ : MenuBarView{},
                              status_bar_ ? &status_ : nullptr, bar_height_ + window_height_);
    // The bar and the strip lie beside the picture, so while they look the
    // same the picture's changed parts are drawn alone. A menu that is or was
    // open, or the bar over the picture in full screen, covers the picture:
    // it comes back whole under the overlay drawn again.
    bool beside = !full_screen_ && !was_open && !imgui_->menu_open();
    // The overlay is drawn only together with a whole picture. A presenter that does not keep the
    // picture from the last frame needs it whole every time.
    bool again = imgui_->overlay_changed() || !beside || !presenter_->keeps_picture();
    presenter_->draw(again);
    if (again) {
        imgui_->draw_overlay();
    }
    // Drawing can thus queue events, which is why poll_event looks at pending_ again after
    // show_texture.
    if (!was_open && imgui_->menu_open()) {
        pending_.push_back(event_of(EventKind::MenuOpened));
    }
    if (chosen != 0) {
        pending_.push_back(event_of(EventKind::MenuCommand, chosen));
    }
}

bool SdlPlatform::dialog_layer() {
    if (!window_) {
        return false;
    }
    // A failed attempt leaves imgui_ null, so the next call tries again.
    if (!imgui_) {
        DriverAllocations driver;
        imgui_ = ImguiLayer::create(window_, renderer_);
    }
    return imgui_ != nullptr;
}

// Needs a true answer from dialog_layer first, since imgui_ is used here without a test. Setting
// dialog_shown_ at the end makes later redraws replay this frame.
void SdlPlatform::draw_dialog(float scale, const std::function<void()>& contents) {
    DriverAllocations driver;
    if (presenter_) {
        presenter_->draw(true);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    imgui_->draw_dialog_frame(menu_bar_shown() ? menu_bar_ : MenuBarView{},
                              status_bar_ ? &status_ : nullptr, bar_height_ + window_height_, scale,
                              contents);
    SDL_RenderPresent(renderer_);
    dialog_shown_ = true;
}

// Also needs the layer to exist. After input at one call, that call and the next three idle ones
// return true, while the counter goes 3, 2, 1, 0; the fifth returns false.
bool SdlPlatform::dialog_frame_due(size_t signature) {
    // Frames drawn after input, so that a press, its release and the hover settle.
    constexpr int kFramesAfterInput = 3;
    bool input = imgui_->input_since_frame();
    bool due = !dialog_shown_ || signature != dialog_signature_ || input || imgui_->busy();
    // Stored on every call, so one change of signature asks for one frame, not for a lasting run
    // of them.
    dialog_signature_ = signature;
    // A new dialog's first frame only measures it (ImGui shows an auto-sized
    // window from its second frame on).
    if (input || !dialog_shown_) {
        dialog_frames_wanted_ = kFramesAfterInput;
    }
    // Frames due for another reason do not use up the counter.
    if (!due && dialog_frames_wanted_ > 0) {
        --dialog_frames_wanted_;
        due = true;
    }
    return due;
}

void SdlPlatform::dialog_closed() {
    // Cleared before show_texture below, which would otherwise draw the dialog once more. The
    // measured size goes too, so that the next dialog is not fitted by this one's.
    dialog_shown_ = false;
    dialog_width_ = dialog_height_ = 0;
    // The dialog's cursor (the hand over a link) goes with it.
    SDL_SetCursor(SDL_GetDefaultCursor());
    // Back to the pointer state last asked for outside the dialog.
    SDL_ShowCursor(cursor_blank_ ? SDL_DISABLE : SDL_ENABLE);
    show_texture();
}

float SdlPlatform::dialog_scale() const {
    float scale = 1.0f;
    // The smaller of the two enlargements, but at least 1: a 640 x 480 picture shown at 1280 x 960
    // gives 2.
    if (presenter_ && presenter_->picture_width() > 0 && presenter_->picture_height() > 0) {
        scale =
            std::max(scale, std::min(float(window_width_) / float(presenter_->picture_width()),
                                     float(window_height_) / float(presenter_->picture_height())));
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // The size is 0 until a frame has measured the dialog, so the first frame is not fitted. In a
    // 1280 x 960 window a dialog 700 x 300 fits at min(1216 / 700, 912 / 300), about 1.74, which
    // lowers a scale of 2.
    if (dialog_width_ > 0 && dialog_height_ > 0 && ww > 0 && wh > 0) {
        // A dialog larger than the window is drawn smaller, down to half.
        float fit = std::min(float(ww) * 0.95f / dialog_width_, float(wh) * 0.95f / dialog_height_);
        scale = std::min(scale, std::max(fit, 0.5f));
    }
    return scale;
}

void SdlPlatform::show_status_bar(std::string_view text) {
    if (!window_) {
        return;
    }
    if (!imgui_) {
        DriverAllocations driver;
        imgui_ = ImguiLayer::create(window_, renderer_);
    }
    // Set before fit_window_height, which reads it to make room for the strip.
    status_bar_ = true;
    status_ = text;
    if (imgui_) {
        imgui_->want_glyphs(status_);
    }
    fit_window_height();
    show_texture();
}

void SdlPlatform::set_status_text(std::string_view text) {
    // The same text again costs no redraw.
    if (status_bar_ && text != status_) {
        status_ = text;
        if (imgui_) {
            imgui_->want_glyphs(status_);
        }
        // An open dialog's next step draws the new text with it.
        dialog_frames_wanted_ = std::max(dialog_frames_wanted_, 1);
        show_texture();
    }
}

// The notice has a window, renderer and ImGui layer of its own, apart from the main window's. It
// is drawn once here and stays until close_notice or the next notice.
void SdlPlatform::show_notice(std::string_view caption, std::string_view text) {
    close_notice();
    DriverAllocations driver;
    notice_window_ =
        SDL_CreateWindow(std::string(caption).c_str(), SDL_WINDOWPOS_CENTERED,
                         SDL_WINDOWPOS_CENTERED, kNoticeWidth, kNoticeHeight, SDL_WINDOW_SHOWN);
    if (!notice_window_) {
        return;
    }
    notice_renderer_ = make_renderer(notice_window_);
    notice_imgui_ = ImguiLayer::create(notice_window_, notice_renderer_);
    // Without a layer the window stays up with its caption but no text.
    if (notice_imgui_) {
        SDL_SetRenderDrawColor(notice_renderer_, 240, 240, 240, 255);
        SDL_RenderClear(notice_renderer_);
        notice_imgui_->draw_centred(std::string(text));
        SDL_RenderPresent(notice_renderer_);
    }
}

// Taken down in the reverse of the order it was made: the layer uses the renderer, and the
// renderer belongs to the window. With no notice open this does nothing.
void SdlPlatform::close_notice() {
    notice_imgui_.reset();
    if (notice_renderer_) {
        SDL_DestroyRenderer(notice_renderer_);
        notice_renderer_ = nullptr;
    }
    if (notice_window_) {
        SDL_DestroyWindow(notice_window_);
        notice_window_ = nullptr;
    }
}

void SdlPlatform::fit_window_height() {
    if (window_ && !full_screen_) {
        // Keeps the picture's size and grows the window around it: 480 points with a bar of 20 and
        // a strip of 24 make 524. The layout is renewed at once, without waiting for SDL's size
        // event. In full screen the window's size is left alone.
        SDL_SetWindowSize(window_, window_width_,
                          window_height_ + bar_height_ + (status_bar_ ? kStatusBarHeight : 0));
        layout_output();
    }
}

// The form pictures, the ImGui layer and the presenter depend on the renderer and must go before
// it, as SDL frees a renderer's textures along with it. Each pointer is cleared, so the call may
// be repeated.
void SdlPlatform::destroy_window() {
    close_notice();
    destroy_form_pictures();
    dialog_shown_ = false;
    imgui_.reset();
    status_bar_ = false;
    menu_bar_ = MenuBarView{};
    bar_height_ = 0;
    presenter_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

void SdlPlatform::clear_to_black() {
    // The clear wipes the overlay off the window, so it must count as not drawn.
    if (imgui_) {
        imgui_->forget_overlay();
    }
    if (renderer_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }
}

void SdlPlatform::set_window_title(std::string_view title) {
    if (window_) {
        SDL_SetWindowTitle(window_, std::string(title).c_str());
    }
}

std::string SdlPlatform::window_title() const {
    return window_ ? SDL_GetWindowTitle(window_) : "";
}

void SdlPlatform::client_size(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (window_) {
        SDL_GetWindowSize(window_, &width, &height);
    }
}

// The way of to_picture backwards: picture position to renderer pixels, then to points, so pixel
// 400 of 1280 becomes point 200 of 640. Without a presenter x and y are taken as window points.
void SdlPlatform::warp_mouse(int32_t x, int32_t y) {
    if (!window_) {
        return;
    }
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    int32_t rx = x, ry = y;
    if (presenter_ && ow > 0 && oh > 0) {
        presenter_->to_renderer(x, y, rx, ry);
        rx = int32_t(int64_t{rx} * ww / ow);
        ry = int32_t(int64_t{ry} * wh / oh);
    }
    SDL_WarpMouseInWindow(window_, rx, ry);
}

bool SdlPlatform::start_watched_program(const std::vector<std::string>& argv,
                                        const std::string& folder) {
    pid_t pid = spawn_child(argv, folder);
    if (pid < 0) {
        return false;
    }
    // poll_event asks after this process until it has ended.
    watched_.push_back(pid);
    return true;
}

bool SdlPlatform::poll_event(PlatformEvent& event) {
    SDL_Event sdl;
    // Controllers are read only when the queue is used up, not once for each queued event of a
    // burst.
    if (gamepads_ && next_pending_ == pending_.size()) {
        SDL_GameControllerUpdate(); // connections and states (see create)
    }
    audio_.retry(SDL_GetTicks64());
    // Waits for an empty queue too, because clearing it would drop events not yet handed out.
    if (next_pending_ == pending_.size() && !watched_.empty()) {
        pending_.clear();
        next_pending_ = 0;
        // A program leaves the list as its end is queued, so each end is reported once. Two that
        // ended together give two events, the second returned by the next call.
        std::erase_if(watched_, [this](int pid) {
            int status = 0;
            if (!child_ended(pid, status)) {
                return false;
            }
            pending_.push_back(event_of(EventKind::ProgramEnded, status));
            return true;
        });
    }
    // An SDL event may translate to nothing, such as a key without a code, so reading goes on
    // until something is queued or SDL has no more.
    while (next_pending_ == pending_.size()) {
        pending_.clear();
        next_pending_ = 0;
        if (!SDL_PollEvent(&sdl)) {
            // With no input left the menu bar may still need a frame, and drawing it may queue a
            // menu event, which is then returned like the others.
            if (!overlay_frame_due()) {
                return false;
            }
            show_texture();
            if (next_pending_ == pending_.size()) {
                return false;
            }
            break;
        }
        translate(sdl);
    }
    event = std::move(pending_[next_pending_++]);
    return true;
}

// True means that an event is queued or that an SDL event was handled. That event may have queued
// nothing, so poll_event can still return false afterwards.
bool SdlPlatform::wait_for_event(uint32_t ms) {
    if (next_pending_ < pending_.size()) {
        return true;
    }
    SDL_Event sdl;
    // Limited before the cast: 4294967295 would otherwise turn into -1, which is no length of
    // time.
    if (SDL_WaitEventTimeout(&sdl, static_cast<int>(std::min<uint32_t>(ms, INT32_MAX))) == 0) {
        return false;
    }
    // Everything here has already been handed out, as the test at the top made sure.
    pending_.clear();
    next_pending_ = 0;
    translate(sdl);
    return true;
}

void SdlPlatform::translate(const SDL_Event& sdl) {
    // ImGui sees each event before the menu can take it, so its own view of keys and pointer stays
    // complete.
    if (imgui_) {
        imgui_->process_event(sdl);
    }
    if (taken_by_menu(sdl)) {
        return;
    }
    switch (sdl.type) {
    case SDL_AUDIODEVICEREMOVED:
        // Only playback devices matter here; a removed recording device is passed over.
        if (sdl.adevice.iscapture == 0) {
            audio_.device_removed(sdl.adevice.which);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (int32_t vk = virtual_key_of(sdl.key.keysym.scancode, sdl.key.keysym.sym)) {
            EventKind kind = sdl.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
            // Windows gives a key pressed with Alt as a system key.
            if (kind == EventKind::KeyDown && (sdl.key.keysym.mod & KMOD_ALT) != 0 && vk != 18) {
                // Only presses change: a release with Alt held stays KeyUp, and Alt itself, code
                // 18, stays KeyDown.
                kind = EventKind::SysKeyDown;
            }
            pending_.push_back(event_of(kind, vk));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (int32_t code = mouse_code_of(sdl.button.button)) {
            EventKind kind =
                sdl.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
            // Exactly 2, so a third quick press is a plain MouseDown again. The middle button
            // gives no double clicks.
            if (kind == EventKind::MouseDown && sdl.button.clicks == 2 && code != kMouseMiddle) {
                kind = EventKind::DoubleClick;
            }
            int32_t px = 0, py = 0;
            to_picture(sdl.button.x, sdl.button.y, px, py);
            pending_.push_back(event_of(kind, code, px, py));
        }
        break;
    case SDL_MOUSEMOTION: {
        int32_t px = 0, py = 0;
        to_picture(sdl.motion.x, sdl.motion.y, px, py);
        pending_.push_back(event_of(EventKind::MouseMove, 0, px, py));
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        translate_controller(sdl);
        break;
    case SDL_MOUSEWHEEL: {
        int32_t steps = sdl.wheel.y;
        // SDL reports a reversed wheel with its sign turned; this turns it back.
        if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            steps = -steps;
        }
        // One event for each step: 3 queues three of +1, -2 queues two of -1, and a purely
        // sideways turn, with y at 0, queues none.
        for (; steps > 0; --steps) {
            pending_.push_back(event_of(EventKind::Wheel, 1));
        }
        for (; steps < 0; ++steps) {
            pending_.push_back(event_of(EventKind::Wheel, -1));
        }
        break;
    }
    case SDL_TEXTINPUT: {
        PlatformEvent e = event_of(EventKind::TextInput);
        e.text = sdl.text.text;
        pending_.push_back(std::move(e));
        break;
    }
    case SDL_DROPFILE: {
        PlatformEvent e = event_of(EventKind::DropFile);
        // SDL hands over ownership of the path, so it is copied and then freed. With no path the
        // event still goes out, its text empty.
        if (sdl.drop.file) {
            e.text = sdl.drop.file;
            SDL_free(sdl.drop.file);
        }
        pending_.push_back(std::move(e));
        break;
    }
    case SDL_QUIT:
        pending_.push_back(event_of(EventKind::Close));
        break;
    case SDL_WINDOWEVENT:
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            pending_.push_back(event_of(EventKind::FocusGained));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pending_.push_back(event_of(EventKind::FocusLost));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pending_.push_back(event_of(EventKind::MouseLeave));
            break;
        // What the window showed may be lost, so the overlay is forgotten to have it drawn again
        // with the picture.
        case SDL_WINDOWEVENT_EXPOSED:
            if (imgui_) {
                imgui_->forget_overlay();
            }
            show_texture();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The layout comes first, since drawing uses the sizes it works out.
            layout_output();
            show_texture();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

BoxAnswer SdlPlatform::message_box(BoxKind kind, std::string_view caption, std::string_view text) {
    BoxLayout layout = layout_of(kind);
    std::vector<SDL_MessageBoxButtonData> buttons;
    // A single button is both first and last and so answers to Enter and Escape alike.
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        if (i + 1 == layout.buttons.size()) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        buttons.push_back({flags, static_cast<int>(i), layout.buttons[i].second});
    }
    // These copies must outlive SDL_ShowMessageBox, as data holds only pointers to their
    // characters and to the buttons.
    std::string title(caption), message(text);
    SDL_MessageBoxData data{};
    data.flags = layout.icon | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = window_;
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    // If no box can be shown, its text goes to the error stream and the caller gets the answer of
    // the last button.
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        return escape_answer(layout);
    }
    if (chosen < 0 || chosen >= static_cast<int>(layout.buttons.size())) {
        return escape_answer(layout); // closed without a button
    }
    return layout.buttons[static_cast<size_t>(chosen)].first;
}

void SdlPlatform::set_clipboard_text(std::string_view utf8) {
    SDL_SetClipboardText(std::string(utf8).c_str());
}

uint64_t SdlPlatform::now_ms() {
    // Counts milliseconds since SDL started, not the time of day; the overlay and audio retries
    // use the same clock.
    return SDL_GetTicks64();
}

void SdlPlatform::sleep_ms(uint32_t ms) {
    // Sleeps the whole time through; unlike wait_for_event, it is not cut short by input.
    SDL_Delay(ms);
}

} // namespace tovrel
