// A few worker threads kept for the scaler's jobs: started on the first job,
// raised to above-normal priority once, joined when the pool goes. A job of n
// parts runs part 0 on the calling thread and each other part on its own
// worker, and returns when every part is done: a wake-up per worker instead
// of a thread start and join.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovrel {

class WorkerPool {
  public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Runs part(0) here and part(1) .. part(n - 1) on workers 1 .. n - 1, and
    // waits for all. Jobs never overlap: only the thread that owns the pool calls this.
    void run(int n, const std::function<void(int)>& part);
    int started() const { return static_cast<int>(threads_.size()); }

  private:
    void work(int index);

    std::mutex lock_;
    std::condition_variable job_ready_;
    std::condition_variable job_done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* part_ = nullptr;
    int parts_ = 0;
    int remaining_ = 0;
    uint64_t job_ = 0;
    bool stopping_ = false;
};

} // namespace tovrel
