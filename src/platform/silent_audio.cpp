/*
 * Runs a thread that wakes about every 10 ms, works out how many frames are due since the start
 * and pulls that many.
 */
#include "platform/silent_audio.h"

#include <chrono>
#include <vector>

namespace tovrel {

void SilentAudio::start(const AudioFormat& format, AudioPull pull) {
    // Assigning to a thread that is still joinable would terminate the program.
    stop();
    quit_ = false;
    thread_ = std::thread([this, format, pull = std::move(pull)] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point begin = Clock::now();
        uint64_t frames_done = 0;
        std::vector<uint8_t> scratch;
        while (!quit_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
            // Counted from the start, so late wake-ups do not add up: at 44100 Hz, 25 ms make 1102
            // frames.
            uint64_t due =
                static_cast<uint64_t>(elapsed.count()) * static_cast<uint64_t>(format.rate) / 1000;
            if (due <= frames_done) {
                continue;
            }
            scratch.resize(static_cast<size_t>(due - frames_done) *
                           static_cast<size_t>(format.block_align()));
            pull(scratch.data(), scratch.size());
            frames_done = due;
        }
    });
}

// Waits for a running pull to return, so pull itself must not call it.
void SilentAudio::stop() {
    if (thread_.joinable()) {
        quit_ = true;
        thread_.join();
    }
}

} // namespace tovrel
