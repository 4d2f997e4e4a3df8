// The per-frame update of one sprite.
#include "graphics/sprite_sequences.h"
#include "graphics/sprites.h"

#include <algorithm>
#include <cmath>

namespace tovrel {
namespace {

void update_animation(Graphics& g, Sprite& s, int32_t now) {
    auto& q = s.animation;
    if (q.state == 0) {
        return;
    }
    advance_sequence(q, now);
    // An empty queue leaves the index at -1, so there is no step to read.
    if (q.index < 0 || q.index >= q.count) {
        return;
    }
    int32_t old_x = s.source_x, old_y = s.source_y;
    select_frame(g, s, q.steps[size_t(q.index)].value);
    if (old_x != s.source_x || old_y != s.source_y) {
        s.buffer_stamp = 0;
        if (!s.invalidated_this_frame) {
            invalidate_page(g, s.source, {s.source_x, s.source_y, s.width, s.height});
        }
    }
}

void update_fade(Graphics& g, Sprite& s, int32_t now) {
    auto& q = s.fade;
    if (q.state == 0) {
        return;
    }
    int64_t e = advance_sequence(q, now);
    if (q.index < 0 || q.index >= q.count) {
        return;
    }
    const auto& step = q.steps[size_t(q.index)];
    int64_t t = step.value;
    if (step.duration >= 1) {
        // Weighted mean of the previous and the new value: from 0 to 200 over 100, a time of 25
        // gives 50. A step with duration below 1 takes its value directly.
        t = (e * step.value + (step.duration - e) * q.previous) / step.duration;
        t = t > 254 ? 255 : std::max<int64_t>(t, 0);
    }
    if (t != s.transparency) {
        s.transparency = static_cast<int32_t>(t);
        invalidate_sprite(g, s);
    }
}

void update_scale(Sequence<float, kFadeSteps>& q, float& scale, Sprite& s, int32_t now) {
    if (q.state == 0) {
        return;
    }
    int64_t e = advance_sequence(q, now);
    if (q.index < 0 || q.index >= q.count) {
        return;
    }
    const auto& step = q.steps[size_t(q.index)];
    float v = step.value;
    if (step.duration >= 1) {
        // The time can still exceed the duration when advance_sequence gives up after its 100
        // rounds, and the clamp keeps the scale between the two values.
        double m = static_cast<double>(std::clamp<int64_t>(e, 0, step.duration));
        v = static_cast<float>((static_cast<double>(q.previous) * (step.duration - m) +
                                static_cast<double>(step.value) * m) /
                               step.duration);
    }
    if (v != scale) {
        scale = v;
        s.buffer_stamp = 0;
    }
}

void update_rotation(Sprite& s, int32_t now) {
    if (s.rotation_state == 0) {
        return;
    }
    int64_t e = std::llabs(int64_t{now} - s.rotation_start);
    // Only state 1 ends by time. Cutting e back to the duration makes the last angle the end
    // angle, while in state 2 e keeps growing and the angle runs past it.
    if (s.rotation_state == 1 && e >= s.rotation_duration) {
        s.rotation_state = 0;
        e = s.rotation_duration;
    }
    float a = s.end_angle;
    if (s.rotation_duration > 0) {
        a = s.start_angle + (s.end_angle - s.start_angle) /
                                static_cast<float>(s.rotation_duration) * static_cast<float>(e);
    }
    if (a != s.angle) {
        s.angle = a;
        s.buffer_stamp = 0;
    }
}

} // namespace

// The order matters. The flag is cleared first because update_move sets it and update_animation
// reads it. The buffer is rendered last so that it sees this frame's position, source, scale and
// angle.
void update_sprite(Graphics& g, Sprite& s, int32_t now) {
    s.invalidated_this_frame = false;
    update_move(g, s, now);
    update_animation(g, s, now);
    update_fade(g, s, now);
    update_scale(s.scale_x_seq, s.scale_x, s, now);
    update_scale(s.scale_y_seq, s.scale_y, s, now);
    update_rotation(s, now);
    if (s.transformed) {
        render_sprite_buffer(g, s, now);
    }
}

} // namespace tovrel
