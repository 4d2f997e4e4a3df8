// Stepping and defining the timed sequences of a sprite (animation, fade,
// horizontal and vertical scale).
#pragma once

#include "graphics/scene.h"

#include <cstdlib>

namespace tovrel {

// Enters the steps that are due; gives the time spent in the current step.
template <typename T, size_t N> int64_t advance_sequence(Sequence<T, N>& q, int32_t now) {
    int64_t e = std::llabs(int64_t{now} - q.step_start);
    if (e < q.step_duration || q.count <= 0) {
        return e;
    }
    for (int k = 0; k < 100; ++k) {
        if (q.index >= 0) {
            q.previous = q.steps[size_t(q.index)].value;
        }
        int32_t old = q.step_duration;
        if (++q.index >= q.count) {
            q.index = 0;
            q.state = 2;
        }
        q.step_duration = q.steps[size_t(q.index)].duration;
        if (q.step_duration < 0) {
            q.state = 0;
            e = 0;
            break;
        }
        e -= old;
        if (e < q.step_duration) {
            break;
        }
    }
    q.step_start = static_cast<int32_t>(now - e);
    return e;
}

// Stores (value, duration) pairs, a single trailing value as a final step, and
// a copy of the last step after them; false when they do not fit.
template <typename T, size_t N>
bool define_sequence(Sequence<T, N>& q, const std::vector<T>& values,
                     const std::vector<int32_t>& durations, bool has_final, T final_value,
                     T current, int32_t start) {
    size_t count = values.size() + (has_final ? 1 : 0);
    if (count + 1 > N || count == 0) {
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        q.steps[i] = {values[i], durations[i]};
    }
    if (has_final) {
        q.steps[values.size()] = {final_value, -1};
    }
    q.steps[count] = q.steps[count - 1];
    q.count = static_cast<int32_t>(count);
    q.previous = current;
    q.state = 1;
    q.index = -1;
    q.step_duration = 0;
    q.step_start = start;
    return true;
}

// The start time that keeps sequences with the same cycle in phase.
inline int32_t synchronised_start(int32_t now, const std::vector<int32_t>& durations) {
    int64_t sum = 0;
    for (int32_t d : durations) {
        sum += d;
    }
    if (sum == 0) {
        sum = 1;
    }
    return static_cast<int32_t>(sum * (now / sum));
}

} // namespace tovrel
