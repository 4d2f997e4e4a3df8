// A cooperative script thread: its operand stack, call frames and threadglobal
// variables.
#pragma once

#include "vm/script_object.h"
#include "vm/variables.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovrel {

inline constexpr size_t kMaxFrames = 256;
// The most values one thread's stack holds (16 MiB); a script that pushes
// more is stopped with a report.
inline constexpr size_t kMaxStackValues = size_t{1} << 20;

enum class ResultMode : uint8_t { Keep = 0, Drop = 1 };

// Why a turn of the interpreter ended.
enum class Yield : uint8_t {
    None = 0,
    Waiting = 1,
    LoadRequested = 2,
    Yielded = 4, // the thread yielded or changed state (its outermost level ended)
    End = 5,
    Budget = 6, // the instruction budget given to the turn ran out
};

// What few frames need: their event, skip and clean-up targets and the state of
// a running wait. Made on a frame's first use, so that a call writes less.
struct FrameExtras {
    std::array<CodePos, 3> event_targets{}; // A, B, C
    CodePos skip_target;
    CodePos cleanup_target;
    uint32_t wait_deadline = 0;
    uint32_t wait_frames = 0;
    // Equal to wait_deadline when that deadline only asks to look again: until
    // an event comes in, nothing but another thread can end the wait.
    uint32_t recheck_deadline = 0;
};

inline constexpr FrameExtras kNoFrameExtras{};

struct Frame {
    CodePos pos;
    uint32_t local_base = 0;
    uint32_t stack_top = 0;
    ResultMode result_mode = ResultMode::Keep;
    int16_t line = 0;
    std::unique_ptr<FrameExtras> extras_record; // none: every target empty, no wait

    // The extras to change, made when missing.
    FrameExtras& extras() {
        if (!extras_record) {
            extras_record = std::make_unique<FrameExtras>();
        }
        return *extras_record;
    }
    // The extras to read; a frame without them has the empty ones.
    const FrameExtras& seen() const { return extras_record ? *extras_record : kNoFrameExtras; }
};

struct ScriptThread {
    ScriptThread() : stack(256) { frames.reserve(kMaxFrames); }
    ScriptThread(const ScriptThread&) = delete;
    ScriptThread& operator=(const ScriptThread&) = delete;
    // Slots at and above the top always hold released integers, so releasing
    // every slot frees exactly what the stack owns.
    ~ScriptThread() {
        for (Value& v : stack) {
            release(v);
        }
    }

    int32_t id = 0;
    std::vector<Value> stack; // its size is the capacity
    std::vector<Frame> frames;
    VariableTable thread_globals;
    std::array<bool, 3> pending_events{}; // A, B, C signalled, no target taken yet
    bool ended = false;
    // 0 running, 1 wind-down requested, 2 running clean-up code, 3 clean-up
    // finished, 4 running from the restart position, -1 ended.
    int8_t wind_down = 0;
    CodePos restart;
    ScriptThread* parent = nullptr;
    bool parent_gone = false; // the parent was destroyed: the link counts as not running
    bool destroyed = false;
};

// Pushes onto the running frame's stack (growing it), taking over v's reference.
inline void push_value(ScriptThread& thread, const Value& v) {
    Frame& f = thread.frames.back();
    while (f.stack_top + 9 >= thread.stack.size()) {
        thread.stack.resize(thread.stack.size() + 256);
    }
    thread.stack[f.stack_top++] = v;
}

} // namespace tovrel
