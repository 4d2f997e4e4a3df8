#include "graphics/worker_pool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace tovrel {
namespace {

void raise_priority() {
    // Above normal where the system lets us; a refusal leaves the thread as it is.
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), current - 1);
}

} // namespace

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    job_ready_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

void WorkerPool::run(int n, const std::function<void(int)>& part) {
    std::unique_lock<std::mutex> hold(lock_);
    while (static_cast<int>(threads_.size()) < n - 1) {
        int index = static_cast<int>(threads_.size()) + 1;
        threads_.emplace_back([this, index] { work(index); });
    }
    part_ = &part;
    parts_ = n;
    remaining_ = n - 1;
    ++job_;
    job_ready_.notify_all();
    hold.unlock();
    // The caller stays on its processor: a blocked caller lets the woken
    // workers pile onto the one it leaves, where they run one after another.
    part(0);
    hold.lock();
    job_done_.wait(hold, [this] { return remaining_ == 0; });
    part_ = nullptr;
}

void WorkerPool::work(int index) {
    raise_priority();
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        job_ready_.wait(hold, [&] { return stopping_ || job_ != seen; });
        if (stopping_) {
            return;
        }
        seen = job_;
        if (index >= parts_) {
            continue;
        }
        const std::function<void(int)>* part = part_;
        hold.unlock();
        (*part)(index);
        hold.lock();
        if (--remaining_ == 0) {
            job_done_.notify_one();
        }
    }
}

} // namespace tovrel
