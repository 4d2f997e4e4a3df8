#include "graphics/worker_pool.h"

#include <cassert>
#include <immintrin.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tovrel {
namespace {

using Clock = std::chrono::steady_clock;

void raise_priority() {
    // Above normal where the system lets us; a refusal leaves the thread as it is.
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), current - 1);
}

// Polls done() for about limit; true as soon as it holds. It yields between
// rounds: a thread the system put on the same processor runs meanwhile.
template <class Done> bool poll(Clock::duration limit, Done done) {
    Clock::time_point end = Clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (done()) {
                return true;
            }
            _mm_pause();
        }
        std::this_thread::yield();
        if (Clock::now() >= end) {
            return false;
        }
    }
}

// The caller's part ends close to the workers' parts; this bounds its polling
// when a worker was held up (descheduled) far longer.
constexpr std::chrono::milliseconds kCallerPoll{20};

} // namespace

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_.store(true, std::memory_order_relaxed);
        job_.fetch_add(256, std::memory_order_release);
    }
    job_ready_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

void WorkerPool::run(int n, const std::function<void(int)>& part) {
    assert(n >= 1 && n < 256);
    while (static_cast<int>(threads_.size()) < n - 1) {
        int index = static_cast<int>(threads_.size()) + 1;
        uint64_t seen = job_.load(std::memory_order_relaxed);
        threads_.emplace_back([this, index, seen] { work(index, seen); });
    }
    part_ = &part;
    remaining_.store(n - 1, std::memory_order_relaxed);
    bool wake;
    {
        std::lock_guard<std::mutex> hold(lock_);
        uint64_t next = ((job_.load(std::memory_order_relaxed) >> 8) + 1) << 8;
        job_.store(next | static_cast<uint64_t>(n), std::memory_order_release);
        wake = sleeping_ > 0;
    }
    if (wake) {
        job_ready_.notify_all();
    }
    part(0);
    wait_for_parts();
    part_ = nullptr;
}

void WorkerPool::wait_for_parts() {
    auto done = [this] { return remaining_.load(std::memory_order_acquire) == 0; };
    if (poll(kCallerPoll, done)) {
        return;
    }
    std::unique_lock<std::mutex> hold(lock_);
    caller_sleeping_ = true;
    job_done_.wait(hold, done);
    caller_sleeping_ = false;
}

uint64_t WorkerPool::next_job(uint64_t seen) {
    auto posted = [&] { return job_.load(std::memory_order_acquire) != seen; };
    if (!poll(kIdlePoll, posted)) {
        std::unique_lock<std::mutex> hold(lock_);
        ++sleeping_;
        job_ready_.wait(hold, posted);
        --sleeping_;
    }
    uint64_t job = job_.load(std::memory_order_acquire);
    return stopping_.load(std::memory_order_relaxed) ? 0 : job;
}

void WorkerPool::work(int index, uint64_t seen) {
    raise_priority();
    for (;;) {
        seen = next_job(seen);
        if (seen == 0) {
            return;
        }
        if (index >= static_cast<int>(seen & 255)) {
            continue;
        }
        (*part_)(index);
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> hold(lock_);
            if (caller_sleeping_) {
                job_done_.notify_one();
            }
        }
    }
}

} // namespace tovrel
