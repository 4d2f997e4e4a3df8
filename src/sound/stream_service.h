// The streaming thread: every cycle it opens new Streams, carries out the main
// thread's requests, refills the rings, runs fades and removes ended Streams.
#pragma once

#include "sound/audio_engine.h"

namespace tovrel {

void run_streaming_thread(AudioEngine& e);

// Whether a time lies before now or more than the sanity window after it.
bool deadline_reached(int32_t deadline, int32_t now);

} // namespace tovrel
