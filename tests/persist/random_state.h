// Random save states for round trips: values of every kind with strings and
// arrays shared between variables and array elements.
#pragma once

#include "persist/saved_state.h"

#include <random>

namespace tovrel::test {

// Builds values whose strings and arrays are deliberately shared, so that a round trip has shared
// bodies to restore. Each string or array value made is also put in the pool, from which later
// values and string elements may take it again. The pool has a reference of its own for every
// entry, apart from the one in the returned value, so a caller must release all pool entries once
// its lists are filled. The same generator state gives the same sequence of picks.
inline Value random_value(std::mt19937& rng, std::vector<Value>& pool, StorageClass storage) {
    std::uniform_int_distribution<int> pick(0, 9);
    Value v;
    int what = pick(rng);
    // Picks 7 to 9 reuse a pooled body. While the pool is empty they fall through to the last
    // branch and make an array instead.
    if (what >= 7 && !pool.empty()) {
        v = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
        retain(v);
    } else if (what <= 2) {
        v = int_value(static_cast<int32_t>(rng()));
    } else if (what == 3) {
        // Eighths are held exactly in a float, so no rounding enters the value.
        v = float_value(static_cast<float>(rng() % 1000) / 8.0f);
    } else if (what == 4) {
        v = string_value(new_string(std::string(rng() % 40, static_cast<char>('a' + rng() % 26))));
    } else {
        ValueKind kinds[] = {ValueKind::IntArray, ValueKind::FixedArray, ValueKind::StringArray};
        ValueKind kind = kinds[rng() % 3];
        ArrayRecord* a = new_array(kind, 1 + int32_t(rng() % 5), 1 + int32_t(rng() % 3), 1);
        ArrayElement* e = a->elements();
        for (int64_t i = 0; i < a->count(); ++i) {
            if (kind != ValueKind::StringArray) {
                e[i].i = static_cast<int32_t>(rng());
            } else if (rng() % 2 && !pool.empty() && pool.back().kind == ValueKind::String) {
                // The string that new_array placed here is released first, or it would leak when
                // the pointer is replaced.
                release_string(e[i].s);
                e[i].s = pool.back().s;
                ++e[i].s->refs;
            } else if (rng() % 2) {
                release_string(e[i].s);
                e[i].s = new_string("element " + std::to_string(rng() % 100));
            }
        }
        v = array_value(a);
    }
    // A reused value gets a fresh hash too, so two variables with different hashes point to one
    // body.
    v.hash = static_cast<uint32_t>(rng());
    v.storage = storage;
    if (is_record_kind(v.kind)) {
        Value shared = v;
        // This second reference belongs to the pool. A value taken from the pool is added again,
        // so one body can have several entries, each to be released.
        retain(shared);
        pool.push_back(shared);
    }
    return v;
}

inline void fill_random_list(std::mt19937& rng, std::vector<Value>& pool, OwnedValues& out,
                             StorageClass storage, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        out.push(random_value(rng, pool, storage));
    }
}

inline SaveSnapshot random_snapshot(std::mt19937& rng, size_t values) {
    SaveSnapshot s;
    // One pool serves all three lists, so a body may be shared between globals, thread globals and
    // the stack.
    std::vector<Value> pool;
    fill_random_list(rng, pool, s.globals, StorageClass::Global, values);
    // The division rounds down, so fewer than 4 values leave this list and the stack empty.
    fill_random_list(rng, pool, s.thread_globals, StorageClass::ThreadGlobal, values / 4);
    fill_random_list(rng, pool, s.stack, StorageClass::Local, values / 4);
    // Must come after the last list is filled, since filling still draws on the pool. Bodies in
    // use live on through the references in the lists.
    for (Value& v : pool) {
        release(v);
    }
    s.title = "title " + std::to_string(rng() % 1000);
    size_t depth = 1 + rng() % 4;
    for (size_t i = 0; i < depth; ++i) {
        SavedFrame f;
        f.object = "SCENE" + std::to_string(i) + ".TVO";
        f.pos = int32_t(rng() % 5000);
        f.stack_top = int32_t(i);
        f.line = int32_t(rng() % 300);
        f.event_targets = {int32_t(rng() % 9), 0, int32_t(rng() % 3)};
        s.frames.push_back(f);
    }
    s.sound.music = "bgm" + std::to_string(rng() % 10) + ".ogg";
    s.sound.sound[2] = "se.wav";
    s.sound.music_volume = int32_t(rng() % 1001);
    s.log.window_flag = int32_t(rng() % 2);
    // Steps of 1 to 200 touch the first byte and then scattered ones, leaving the rest of the
    // buffer as it was.
    for (size_t i = 0; i < s.log.buffer.size(); i += 1 + rng() % 200) {
        s.log.buffer[i] = static_cast<uint8_t>(rng());
    }
    return s;
}

} // namespace tovrel::test
