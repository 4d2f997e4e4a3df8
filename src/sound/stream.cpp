/*
 * Defines the special members where the Ogg decoder's header is included, and marks a Stream's end
 * times as pending.
 */
#include "sound/stream.h"

#include "sound/ogg_decoder.h"

namespace tovrel {

SourceState::SourceState() = default;
SourceState::~SourceState() = default;
Stream::Stream() = default;
Stream::~Stream() = default;

// Only a zero is replaced, so a time already pending or computed survives repeated calls.
void stream_end_of_data(Stream& s) {
    if (s.first_pass_end == 0) {
        s.first_pass_end = -1;
    }
    if (s.loop == 0 && s.stop_time == 0) {
        s.stop_time = -1;
    }
}

} // namespace tovrel
