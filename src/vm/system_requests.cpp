/*
 * Holds one pending request at a time, so a later post that is kept replaces one not yet taken.
 */
#include "vm/system_requests.h"

namespace tovrel {

void post_system_request(SystemRequests& r, int32_t code, bool input_locked) {
    if (code == r.in_progress && r.in_progress != 0) {
        return;
    }
    // Set before the lock is looked at, so a post that the lock then drops still counts as an
    // interruption.
    if (r.in_progress != 0) {
        r.interrupted = true;
    }
    if (input_locked && (code < kRequestFullScreen || code > kRequestClose)) {
        return;
    }
    r.pending = code;
}

int32_t take_system_request(SystemRequests& r) {
    if (r.in_progress != 0 || r.pending == 0) {
        return 0;
    }
    int32_t code = r.pending;
    r.pending = 0;
    r.just_handled = code;
    return code;
}

} // namespace tovrel
