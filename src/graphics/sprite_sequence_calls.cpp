// Animation, fade, scale and rotation of sprites, and the waits on them.
#include "base/text_format.h"
#include "graphics/graphics_calls.h"
#include "graphics/sprite_args.h"
#include "graphics/sprite_sequences.h"
#include "vm/script_clock.h"
#include "vm/vm.h"

#include <vector>

namespace tovrel {
namespace {

constexpr const char* kTooManyFrames = "アニメデータが多すぎです！";
constexpr const char* kTooManyFade = "透明度データが多すぎです！";
constexpr const char* kTooManyScales = "拡大率データが多すぎです！";

// The (value, duration) pairs from argument 2 on and a trailing final value.
template <typename T> struct Steps {
    std::vector<T> values;
    std::vector<int32_t> durations;
    bool has_final = false;
    T final_value{};
};

// Pairs begin at argument 2, and an argument left without a partner becomes the final value. With
// count 4, arguments 2 and 3 form a pair, k moves to 4, and argument 4 is the final value. With
// count 5 there are two pairs and no final value. With count 1 the result is empty, which the
// callers treat as a case of its own.
template <typename T, typename Read> Steps<T> read_steps(const SyscallArgs& call, Read read) {
    Steps<T> st;
    int k = 2;
    for (; k + 1 <= call.count; k += 2) {
        st.values.push_back(read(k));
        st.durations.push_back(int_arg(call, k + 1));
    }
    if (k == call.count) {
        st.has_final = true;
        st.final_value = read(k);
    }
    return st;
}

Steps<int32_t> int_steps(const SyscallArgs& call) {
    return read_steps<int32_t>(call, [&](int k) { return int_arg(call, k); });
}

Steps<float> float_steps(const SyscallArgs& call) {
    return read_steps<float>(call, [&](int k) { return float_arg(call, k); });
}

// Appends the frames after the first `from` entries; false when they do not fit.
bool store_frames(Sprite& s, const Steps<int32_t>& st, int32_t from) {
    auto& q = s.animation;
    size_t total = size_t(from) + st.values.size() + (st.has_final ? 1 : 0);
    // Timed frames may fill at most kAnimationSteps - 1 entries, so the last entry can only go to
    // a final frame. The test stands before the first write, so a refused call leaves the queue as
    // it was.
    if (size_t(from) + st.values.size() > kAnimationSteps - 1 || total > kAnimationSteps) {
        return false;
    }
    size_t i = size_t(from);
    for (size_t k = 0; k < st.values.size(); ++k) {
        q.steps[i++] = {st.values[k], st.durations[k]};
    }
    if (st.has_final) {
        // The duration -1 makes advance_sequence set the state to 0 on entering this frame, so the
        // animation stops here instead of going back to the first frame.
        q.steps[i++] = {st.final_value, -1};
    }
    q.count = static_cast<int32_t>(i);
    return true;
}

// Index -1 with step duration 0 makes the next advance_sequence enter step 0 at once, whatever
// time has passed. A queue of one frame also invalidates the sprite here; update_animation does so
// only when the source position changes.
void start_animation(Graphics& g, Sprite& s, int32_t start) {
    auto& q = s.animation;
    q.state = 1;
    q.step_duration = 0;
    q.index = -1;
    q.step_start = start;
    if (q.count == 1) {
        invalidate_sprite(g, s);
    }
}

SyscallResult animate_define(const SyscallArgs& call, std::string_view name, bool sync) {
    Sprite* s = sprite_arg(call, 1, name);
    if (!s) {
        return push_result(call, 0);
    }
    if (call.count < 2) {
        // With no frame arguments the call empties the queue. The sprite keeps showing its present
        // frame, because source_x and source_y are not touched.
        s->animation.state = s->animation.count = s->animation.index = 0;
        return push_result(call, 0);
    }
    Steps<int32_t> st = int_steps(call);
    // A refused definition leaves the running animation as it was.
    if (!store_frames(*s, st, 0)) {
        report_call(call, "sprite_animate_define", kTooManyFrames);
        return push_result(call, 0);
    }
    int32_t now = clock_now(call);
    // A synchronised start is rounded down to a multiple of the cycle length. With durations 100
    // and 200 at time 1000 the start is 900, so the next update skips the first frame and enters
    // the second with 0 spent in it.
    start_animation(graphics_of(call), *s, sync ? synchronised_start(now, st.durations) : now);
    return push_result(call, 0);
}

SyscallResult sprite_animate_define(const SyscallArgs& call) {
    return animate_define(call, "sprite_animate_define", false);
}

SyscallResult sprite_animate_define_sync(const SyscallArgs& call) {
    return animate_define(call, "sprite_animate_define_sync", true);
}

SyscallResult sprite_animate_add(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "sprite_animate_add");
    if (!s) {
        return push_result(call, 0);
    }
    int32_t before = s->animation.count;
    if (!store_frames(*s, int_steps(call), before)) {
        report_call(call, "sprite_animate_add", kTooManyFrames);
        return push_result(call, 0);
    }
    // Only a queue that was empty is started. Otherwise the position, timing and state stay as
    // they are, so a playing animation runs on without a jump and a finished one is not restarted.
    if (before == 0) {
        start_animation(graphics_of(call), *s, clock_now(call));
    }
    return push_result(call, 0);
}

// An empty definition stops the sequence and leaves the current value alone. It has to be caught
// here, since define_sequence also returns false for zero steps and the callers would report that
// as too many.
template <typename T, size_t N>
bool define_from(Sequence<T, N>& q, const Steps<T>& st, T current, int32_t start) {
    if (st.values.empty() && !st.has_final) {
        q.state = 0;
        return true;
    }
    return define_sequence(q, st.values, st.durations, st.has_final, st.final_value, current,
                           start);
}

SyscallResult alfa_define(const SyscallArgs& call, std::string_view name, bool sync) {
    Sprite* s = sprite_arg(call, 1, name);
    if (!s) {
        return push_result(call, 0);
    }
    Steps<int32_t> st = int_steps(call);
    int32_t now = clock_now(call);
    // The present transparency goes in as the previous value, so the first step fades from what is
    // on screen. When the steps do not fit, define_sequence returns before writing and the old
    // fade runs on.
    if (!define_from(s->fade, st, s->transparency,
                     sync ? synchronised_start(now, st.durations) : now)) {
        report_call(call, sync ? "sprite_alfa_define" : name, kTooManyFade);
    }
    return push_result(call, 0);
}

SyscallResult sprite_alfa_define(const SyscallArgs& call) {
    return alfa_define(call, "sprite_alfa_define", false);
}

SyscallResult sprite_alfa_define_sync(const SyscallArgs& call) {
    return alfa_define(call, "sprite_alfa_define_sync", true);
}

// A fade or scale to value within the duration: the steps (value, d), (value, -1).
template <typename T, size_t N>
void two_steps(Sequence<T, N>& q, T value, int32_t duration, T current, int32_t now) {
    // The first step interpolates from current to value, and the second holds the value and ends
    // the sequence. A fade from 0 to 255 over 1000 stands at 63 after 250, and at 1000 the step
    // with duration -1 sets the state to 0.
    q.steps[0] = {value, duration};
    q.steps[1] = {value, -1};
    q.steps[2] = q.steps[1];
    q.count = 2;
    q.previous = current;
    q.state = 1;
    q.index = -1;
    q.step_duration = 0;
    q.step_start = now;
}

SyscallResult sprite_alfa_set(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "sprite_alfa_set");
    if (!s) {
        return push_result(call, 0);
    }
    int32_t t = int_arg(call, 2);
    if (call.count >= 3) {
        two_steps(s->fade, t, int_arg(call, 3), s->transparency, clock_now(call));
        return push_result(call, 0);
    }
    s->transparency = std::clamp(t, 0, 255);
    // Without this, a fade still running would overwrite the new transparency at the next
    // update_fade.
    s->fade.state = 0;
    invalidate_sprite(graphics_of(call), *s);
    return push_result(call, 0);
}

SyscallResult sprite_tl_set(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "sprite_tl_set");
    if (!s) {
        return push_result(call, 0);
    }
    auto& q = s->fade;
    int32_t t = int_arg(call, 2);
    // A single step with duration -1 replaces the fade's steps, and the reset of index and
    // duration makes the next update_fade enter it at once and end there. The state is not set, so
    // this acts only on a fade that is already active.
    q.steps[0] = q.steps[1] = {t, -1};
    q.count = 1;
    q.index = -1;
    q.step_duration = 0;
    return push_result(call, 0);
}

using ScaleSequence = Sequence<float, kFadeSteps>;

SyscallResult modify_define(const SyscallArgs& call, std::string_view name, bool vertical) {
    Sprite* s = sprite_arg(call, 1, name);
    if (!s) {
        return push_result(call, 0);
    }
    // From here on update_sprite renders a buffer for the sprite, and while it has none
    // sprite_placement centres it on x and y instead of using them as the top left corner. The
    // flag is set even when the steps are empty or refused.
    s->transformed = true;
    ScaleSequence& q = vertical ? s->scale_y_seq : s->scale_x_seq;
    if (!define_from(q, float_steps(call), vertical ? s->scale_y : s->scale_x, clock_now(call))) {
        report_call(call, name, kTooManyScales);
    }
    return push_result(call, 0);
}

SyscallResult sprite_xmodify_define(const SyscallArgs& call) {
    return modify_define(call, "sprite_xmodify_define", false);
}

SyscallResult sprite_ymodify_define(const SyscallArgs& call) {
    return modify_define(call, "sprite_ymodify_define", true);
}

SyscallResult modify_set(const SyscallArgs& call, std::string_view name, bool vertical) {
    Sprite* s = sprite_arg(call, 1, name);
    if (!s) {
        return push_result(call, 0);
    }
    s->transformed = true;
    ScaleSequence& q = vertical ? s->scale_y_seq : s->scale_x_seq;
    float& scale = vertical ? s->scale_y : s->scale_x;
    float v = float_arg(call, 2);
    if (call.count >= 3) {
        two_steps(q, v, int_arg(call, 3), scale, clock_now(call));
        return push_result(call, 0);
    }
    q.state = 0;
    // The stamp is cleared only for a real change, as in update_scale, so setting the same scale
    // again costs nothing here.
    if (v != scale) {
        scale = v;
        s->buffer_stamp = 0;
    }
    return push_result(call, 0);
}

SyscallResult sprite_xmodify_set(const SyscallArgs& call) {
    return modify_set(call, "sprite_xmodify_set", false);
}

SyscallResult sprite_ymodify_set(const SyscallArgs& call) {
    return modify_set(call, "sprite_ymodify_set", true);
}

SyscallResult sprite_rotate(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "sprite_rotate");
    if (!s) {
        return push_result(call, 0);
    }
    s->transformed = true;
    s->start_angle = s->angle;
    s->end_angle = float_arg(call, 2);
    // State 1 ends at the end angle. State 2 goes on at the same speed: from 0 to 90 over 1000, it
    // has reached 180 at time 2000.
    s->rotation_state = int_arg(call, 4) != 0 ? 2 : 1;
    s->rotation_start = clock_now(call);
    s->rotation_duration = int_arg(call, 3);
    // A zero duration gives no speed to turn at, so the angle is set at once and the rotation
    // ends, even when argument 4 asked for state 2.
    if (s->rotation_duration == 0) {
        s->rotation_state = 0;
        if (s->angle != s->end_angle) {
            s->angle = s->end_angle;
            s->buffer_stamp = 0;
        }
    }
    return push_result(call, 0);
}

// The state stays 1 until a frame update changes it: the thread looks again
// at the next clock tick.
SyscallResult wait_while_first(const SyscallArgs& call, std::string_view name,
                               int32_t (*state_of)(const Sprite&)) {
    FrameExtras& f = call.thread.frames.back().extras();
    int32_t now = clock_now(call);
    // Until the stored tick is reached the thread goes on waiting without looking up the sprite. A
    // deadline of 0 means that none is set.
    if (f.wait_deadline != 0 && before_deadline(now, static_cast<int32_t>(f.wait_deadline))) {
        return SyscallResult::Wait;
    }
    Sprite* s = sprite_arg(call, 1, name);
    // State 2 ends the wait as well: a looping sequence gets it on its first wrap and a move on
    // arrival. So a wait on an endless animation lasts for one pass. A sprite that is not found
    // ends the wait too.
    if (s && state_of(*s) == 1) {
        auto d = static_cast<uint32_t>(now + 1);
        // 0 would read as no deadline, so 0 and -1 are both replaced by -2. At clock time -1, for
        // instance, now + 1 is 0.
        f.wait_deadline = d == 0 || d == static_cast<uint32_t>(-1) ? static_cast<uint32_t>(-2) : d;
        return SyscallResult::Wait;
    }
    // Cleared so that the next wait in this frame does not begin with an old deadline.
    f.wait_deadline = 0;
    return push_result(call, 0);
}

SyscallResult sprite_move_wait(const SyscallArgs& call) {
    return wait_while_first(call, "sprite_move_wait", [](const Sprite& s) { return s.move_state; });
}

SyscallResult sprite_animate_wait(const SyscallArgs& call) {
    return wait_while_first(call, "sprite_animate_wait",
                            [](const Sprite& s) { return s.animation.state; });
}

SyscallResult sprite_alfa_wait(const SyscallArgs& call) {
    return wait_while_first(call, "sprite_alfa_wait", [](const Sprite& s) { return s.fade.state; });
}

constexpr SyscallRegistration kCalls[] = {
    {"sprite_animate_define", sprite_animate_define},
    {"sprite_animate_define_sync", sprite_animate_define_sync},
    {"sprite_animate_add", sprite_animate_add},
    {"sprite_animate_wait", sprite_animate_wait},
    {"sprite_alfa_define", sprite_alfa_define},
    {"sprite_alfa_define_sync", sprite_alfa_define_sync},
    {"sprite_alfa_set", sprite_alfa_set},
    {"sprite_tl_set", sprite_tl_set},
    {"sprite_rotate", sprite_rotate},
    {"sprite_xmodify_define", sprite_xmodify_define},
    {"sprite_ymodify_define", sprite_ymodify_define},
    {"sprite_xmodify_set", sprite_xmodify_set},
    {"sprite_ymodify_set", sprite_ymodify_set},
    {"sprite_move_wait", sprite_move_wait},
    {"sprite_alfa_wait", sprite_alfa_wait},
};

} // namespace

void register_sprite_sequence_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
