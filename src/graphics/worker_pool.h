// A few worker threads kept for the scaler's jobs: started on the first job,
// raised to above-normal priority once, joined when the pool goes. A job of n
// parts runs part 0 on the calling thread and each other part on its own
// worker, and returns when every part is done. Between jobs a worker polls
// for a while before it sleeps, and the caller polls for the end of a job:
// waking a sleeping thread costs far more than a short job's share of rows.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovrel {

class WorkerPool {
  public:
    // How long an idle worker polls for the next job before it sleeps.
    static constexpr std::chrono::microseconds kIdlePoll{250};

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Runs part(0) here and part(1) .. part(n - 1) on workers 1 .. n - 1, and
    // waits for all. Jobs never overlap: only the thread that owns the pool calls this.
    void run(int n, const std::function<void(int)>& part);
    int started() const { return static_cast<int>(threads_.size()); }

  private:
    void work(int index, uint64_t seen);
    // The next job after seen, or 0 when the pool is stopping.
    uint64_t next_job(uint64_t seen);
    void wait_for_parts();

    std::mutex lock_;
    std::condition_variable job_ready_;
    std::condition_variable job_done_;
    std::vector<std::thread> threads_;
    // Written by the caller before it publishes job_; read only by the workers
    // the job has a part for, which the caller waits for.
    const std::function<void(int)>* part_ = nullptr;
    // The job's sequence number times 256 plus its number of parts, so that a
    // worker without a part never reads what the next job writes.
    std::atomic<uint64_t> job_{0};
    std::atomic<int> remaining_{0};
    std::atomic<bool> stopping_{false}; // set before the last job_ is published
    // Under lock_.
    int sleeping_ = 0;
    bool caller_sleeping_ = false;
};

} // namespace tovrel
