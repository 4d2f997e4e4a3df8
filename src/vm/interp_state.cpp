/*
 * Grows the value stack within its limit and ends a thread whose code is malformed or outgrows a
 * limit. Both endings store the frame at the failing instruction and set the yield, so a handler
 * that gets false just has to return.
 */
#include "vm/interp_state.h"

#include "base/text_format.h"

namespace tovrel {

bool InterpState::reserve(uint32_t extra) {
    // The sum is widened to 64 bits so that a huge extra cannot wrap below the limit.
    if (uint64_t{top} + extra + 8 >= kMaxStackValues) {
        exhausted(sjis_format("value stack exhausted (%zu values)", kMaxStackValues));
        return false;
    }
    // The stack grows 256 entries at a time, 8 entries before it runs out.
    while (top + extra + 8 >= t.stack.size()) {
        t.stack.resize(t.stack.size() + 256);
    }
    return true;
}

void InterpState::exhausted(const std::string& what) {
    if (t.ended) {
        return;
    }
    store(start);
    std::string name = object ? object->name : std::string("?");
    report(vm, sjis_format("%s(0x%X) : %s", name.c_str(), start, what.c_str()));
    t.ended = true;
    yield = Yield::Yielded;
    vm.sched.runaway_stopped = true;
}

bool InterpState::long_string_made(const StringRecord* s) {
    // The length counts the closing zero byte, hence one less in the message.
    if (s->length == kMaxStringBytes) {
        exhausted(sjis_format("string too long (%d bytes)", kMaxStringBytes - 1));
        return false;
    }
    size_t held = thread_record_bytes(vm, t, s);
    if (held > kMaxThreadRecordBytes) {
        exhausted(sjis_format("memory for strings and arrays exhausted (%zu bytes within the "
                              "thread's reach, at most %zu)",
                              held, kMaxThreadRecordBytes));
        return false;
    }
    return true;
}

void InterpState::fault(const char* what) {
    store(start);
    std::string name = object ? object->name : std::string("?");
    report(vm, sjis_format("%s(0x%X) : malformed code: %s", name.c_str(), start, what));
    t.ended = true;
    yield = Yield::Yielded;
}

bool InterpState::jump_target(int32_t rel, uint32_t base, uint32_t& target) {
    // A target equal to size passes here; decoding then reports that the code ends without a
    // return.
    int64_t to = int64_t{base} + rel;
    if (to < 0 || to > size) {
        fault("a jump leads outside the code");
        return false;
    }
    target = static_cast<uint32_t>(to);
    return true;
}

} // namespace tovrel
