// The interpreter's working state for one turn of one thread, shared by the
// dispatch loop and its out-of-line instruction handlers.
#pragma once

#include "vm/thread_memory.h"
#include "vm/vm.h"

#include <cstdint>

namespace tovrel {

// Leaves the values of a finished call at base: its top value as the result when
// the caller keeps one (0 when there is none), nothing otherwise. The stack has
// room for one more entry above top. Returns the new top; numbers left above it
// need no release.
inline Value* collapse_call_values(Value* base, Value* top, bool keep_result) {
    Value* last = keep_result && top != base ? top - 1 : top;
    for (Value* p = base; p < last; ++p) {
        if (is_record_kind(p->kind)) {
            release(*p);
        }
    }
    if (!keep_result) {
        return base;
    }
    if (top == base) {
        *base = int_value(0);
        return base + 1;
    }
    Value result = *last;
    result.hash = 0;
    result.storage = StorageClass::Local;
    if (is_record_kind(result.kind)) {
        *last = Value();
    }
    *base = result;
    return base + 1;
}

struct InterpState {
    InterpState(Vm& v, ScriptThread& th) : vm(v), t(th) {}

    Vm& vm;
    ScriptThread& t;

    // The running frame, cached; load() refreshes it after frames change.
    ScriptObject* object = nullptr;
    uint8_t* code = nullptr;
    uint32_t size = 0;
    // The instruction; handlers leave here where the frame continues.
    uint32_t pc = 0;
    uint32_t next = 0;  // the byte after the instruction's operands
    uint32_t start = 0; // the instruction, for messages
    uint32_t top = 0;   // first free stack entry
    uint32_t floor = 0; // entries below belong to the caller
    Yield yield = Yield::None;
    // Set by handlers that pushed or popped frames (they store the frames themselves).
    bool frames_changed = false;

    Frame& frame() { return t.frames.back(); }
    Value* stack() { return t.stack.data(); }

    // Takes the running frame's position and stack into the cache.
    void load() {
        Frame& f = frame();
        object = f.pos.object;
        code = object ? object->code_bytes() : nullptr;
        size = object ? static_cast<uint32_t>(object->code().size()) : 0;
        pc = f.pos.offset;
        start = pc;
        top = f.stack_top;
        size_t depth = t.frames.size();
        floor = depth > 1 ? t.frames[depth - 2].stack_top : 0;
    }
    // Writes the cache back: the frame continues at pos.
    void store(uint32_t pos) {
        Frame& f = frame();
        f.pos.offset = pos;
        f.stack_top = top;
    }

    // Room for extra more entries above the top; false (after the report
    // that ends the thread) when the stack would pass kMaxStackValues.
    bool reserve(uint32_t extra);
    void push(const Value& v) {
        if (reserve(1)) {
            t.stack[top++] = v;
        }
    }
    void pop() { release(t.stack[--top]); }
    // A malformed stream: reported, then the thread ends.
    void fault(const char* what);
    // A script past one of its limits: reported as what, then the thread ends.
    void exhausted(const std::string& what);
    // After a concatenation made s: a string at kMaxStringBytes, or a thread
    // past kMaxThreadRecordBytes in strings and arrays, ends the thread (false).
    bool string_made(const StringRecord* s) {
        return s->length < kThreadRecordCheckBytes || long_string_made(s);
    }
    bool long_string_made(const StringRecord* s);
    // At least n entries above the floor, else a fault.
    bool need(uint32_t n) {
        if (top - floor >= n) {
            return true;
        }
        fault("the stack holds fewer values than the instruction takes");
        return false;
    }
    // A jump target relative to next; false (after a fault) when outside the code.
    bool jump_target(int32_t rel, uint32_t base, uint32_t& target);
};

} // namespace tovrel
