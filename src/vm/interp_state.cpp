#include "vm/interp_state.h"

#include "base/text_format.h"

namespace tovrel {

void InterpState::reserve(uint32_t extra) {
    // The stack grows 256 entries at a time, 8 entries before it runs out.
    while (top + extra + 8 >= t.stack.size()) {
        t.stack.resize(t.stack.size() + 256);
    }
}

void InterpState::fault(const char* what) {
    store(start);
    std::string name = object ? object->name : std::string("?");
    report(vm, sjis_format("%s(0x%X) : malformed code: %s", name.c_str(), start, what));
    t.ended = true;
    yield = Yield::Yielded;
}

bool InterpState::jump_target(int32_t rel, uint32_t base, uint32_t& target) {
    int64_t to = int64_t{base} + rel;
    if (to < 0 || to > size) {
        fault("a jump leads outside the code");
        return false;
    }
    target = static_cast<uint32_t>(to);
    return true;
}

} // namespace tovrel
